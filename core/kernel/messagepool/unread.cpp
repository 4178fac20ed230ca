#include "contact.h"
#include "message.h"
#include "messagepool.h"
#include <weftline/logger/log.h>

namespace NKernel {

namespace {

// The protocol contacts among the message's two talkers, sender first.
QList<Ptr<CContact>> contactsOf(Ptr<CMessage> const& a_message)
{
    QList<Ptr<CContact>> contacts;
    for (Ptr<ITalker> const& talker : { a_message->from(), a_message->to() }) {
        if (Ptr<CContact> const contact = dyn_cast<CContact>(talker))
            contacts.append(contact);
    }
    return contacts;
}

} // namespace

void CMessagePool::setNewMessage(Ptr<CMessage> const& a_message)
{
    LOG_INFO << L"Установть сособщенеи как новое";
    for (Ptr<CContact> const& contact : contactsOf(a_message)) {
        m_unreadMessages[contact].insert(a_message);
        contact->setHasNotReadedMessages(true);
    }
}

void CMessagePool::setReadedMessage(Ptr<CMessage> const& a_message)
{
    LOG_INFO << L"Установть сособщенеи как прочитанное";
    for (Ptr<CContact> const& contact : contactsOf(a_message)) {
        auto const found = m_unreadMessages.find(contact);
        if (found != m_unreadMessages.end())
            found->remove(a_message);
        if (found == m_unreadMessages.end() || found->isEmpty()) {
            m_unreadMessages.remove(contact);
            contact->setHasNotReadedMessages(false);
        }
    }
}

void CMessagePool::onMessageReaded(Ptr<CMessage> const& a_message)
{
    setReadedMessage(a_message);
}

void CMessagePool::onAllContactMessageReaded(Ptr<CContact> const& a_contact) const
{
    LOG_DEBUG << L"Отметить все собщения контакта " << a_contact->id().toStdWString() << L", как прочитанные";
    QSet<Ptr<CMessage>> const unread = m_unreadMessages.value(a_contact);
    for (Ptr<CMessage> const& message : unread)
        message->setReaded();
}

} // namespace NKernel
