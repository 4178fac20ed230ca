#pragma once

#include <QString>
#include <QtPlugin>

#include <string>

namespace mlog {
template <class Char> class module_logger_itf;
}

// What the test plug-in library reports of the symbols it was bound to.
class ILinkProbe
{
public:
    virtual ~ILinkProbe() = default;
    virtual mlog::module_logger_itf<wchar_t>* boundLogger() = 0;
    virtual void lockReferences() = 0;
    virtual void unlockReferences() = 0;
    virtual void logInfo(wchar_t const* a_text) = 0;
    // Through the text converter the library links, as feature plug-ins do:
    // the text with its unfit characters replaced, and the assertion text
    // of a replacement that is unfit itself.
    virtual QString correctedText(QString const& a_text) = 0;
    virtual std::string refusedCorrection() = 0;
};

Q_DECLARE_INTERFACE(ILinkProbe, "ru.weftline.zyl.test.LinkProbe/1.0")
