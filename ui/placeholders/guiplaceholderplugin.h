#pragma once

#include <weftline/logger/log.h>
#include <weftline/plugin/cplugin.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/iguiplugin.h>

#include <string>

// A built-in GUI plug-in that stands in, under its real name, for a window
// the program does not have yet: it logs each call and shows nothing.
template <class I> class TGuiPlaceholderPlugin : public CPlugin, public virtual I
{
public:
    TGuiPlaceholderPlugin(Ptr<IPluginManager> const& a_manager, QString const& a_name)
        : CPlugin(a_manager)
        , m_name(a_name.toStdWString())
    {
        setPropertyValue(QStringLiteral("name"), a_name, QString::fromLatin1(pluginInfoProperties));
    }

protected:
    void logCall(wchar_t const* a_operation) const { LOG_INFO << m_name << L" placeholder: " << a_operation; }

private:
    std::wstring m_name;
};

// The same for a plug-in with a window of its own: never active, no GUI core.
template <class I> class TGuiWindowPlaceholder : public TGuiPlaceholderPlugin<I>
{
public:
    using TGuiPlaceholderPlugin<I>::TGuiPlaceholderPlugin;

    Ptr<IGuiCore> guiCore() const override
    {
        this->logCall(L"guiCore");
        return Ptr<IGuiCore>();
    }
    void alert() override { this->logCall(L"alert"); }
    bool isActiveWindow() override
    {
        this->logCall(L"isActiveWindow");
        return false;
    }
};
