#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/protocolrecords.h>

#include <QToolButton>

// The send button of a chat page; it shows the protocol contact a message
// goes through when its Zyl contact has several.
class CSendButton : public QToolButton
{
    Q_OBJECT
public:
    CSendButton(Ptr<IZylContact> const& a_contact, QWidget* a_parent);

    void setNewDefaultContact(Ptr<IContact> const& a_contact);
    // Null until an incoming message or a choice sets one.
    Ptr<IContact> defaultContact() const { return m_defaultContact; }

public slots:
    void refresh();

private:
    Ptr<IZylContact> m_contact;
    Ptr<IContact> m_defaultContact;
    ContactStatus m_status;
};
