/*
 * Listens to a contact's property updates and, once it has no new messages, emits a signal
 * carrying a copy of the pointer that outlives the item.
 */
#include "blinkitem.h"

#include <weftline/reference/asserter.h>

CBlinkItem::CBlinkItem(QObject* a_parent, Ptr<IZylContact> const& a_contact)
    : QObject(a_parent)
    , m_contact(a_contact)
{
    ZYL_ASSERT(connect(m_contact->getQObject(), SIGNAL(updateProperties()), this, SLOT(onUpdateProperties())));
}

void CBlinkItem::onUpdateProperties()
{
    if (m_contact->hasNewMessages())
        return;
    // The receiver destroys this item during the emission.
    Ptr<IZylContact> const contact = m_contact;
    emit allMessagesReaded(contact);
}
