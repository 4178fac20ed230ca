#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

class IMessage;
class IZylContact;

// The message window and the history viewer, as the GUI core reaches them.
class IMessageWindowPlugin : public virtual IGuiPlugin
{
public:
    // Opens, or raises, the conversation with the contact.
    virtual void openMessageWindow(Ptr<IZylContact> const& a_contact) = 0;
    virtual void openHistoryWidget(Ptr<IZylContact> const& a_contact) = 0;
    // A new message, incoming or outgoing, for its contact's tab.
    virtual void addMessage(Ptr<IMessage> a_message) = 0;
    // The contact of the current tab; null without one.
    virtual Ptr<IZylContact> currentZylContact() = 0;
};
