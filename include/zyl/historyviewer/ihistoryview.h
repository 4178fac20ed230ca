#pragma once

#include <weftline/reference/ptr.h>

#include <functional>

class IGuiPlugin;
class IMessage;
class QWidget;

// The message view a history window shows its found messages in. The
// message window supplies it, so that the viewer does not depend on the
// message window's own library.
class IHistoryView
{
public:
    virtual ~IHistoryView() = default;

    virtual QWidget* widget() = 0;
    virtual void addMessage(Ptr<IMessage> const& a_message) = 0;
    virtual void clear() = 0;
};

// Makes a view for the GUI plug-in as a child of the parent widget, which
// owns it.
using HistoryViewFactory = std::function<IHistoryView*(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent)>;
