#include "message.h"
#include "messagepool.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>

#include <algorithm>

namespace NKernel {

namespace {

// The ordering of the other contacts: the lowest status (unknown, offline)
// first, free for chat last.
bool compareContactByStatus(Ptr<IContact> const& a_left, Ptr<IContact> const& a_right)
{
    return int(a_left->status().value()) < int(a_right->status().value());
}

QList<Ptr<IContact>> contactsOf(Ptr<IIterator<IContact>> const& a_contacts)
{
    QList<Ptr<IContact>> contacts;
    for (; a_contacts && a_contacts->isValid(); a_contacts->next())
        contacts.append(a_contacts->value());
    return contacts;
}

} // namespace

void CMessagePool::onSent(MessagePtr const& a_message)
{
    Ptr<CMessage> const message = check_cast<CMessage>(a_message.get());
    ZYL_ASSERT(message);
    if (!m_sendQuery.contains(a_message)) {
        LOG_TRACE << L"a send answer for a message no longer queued is dropped";
        return;
    }
    message->setFlag(IMessage::DeliveredImmediately, true);
    message->setDeliveredDate(QDateTime::currentDateTime());
    processMessages(a_message);
}

void CMessagePool::onSentFailed(MessagePtr const& a_message)
{
    Ptr<CMessage> const message = check_cast<CMessage>(a_message.get());
    ZYL_ASSERT(message);
    if (!m_sendQuery.contains(a_message)) {
        LOG_TRACE << L"a send failure for a message no longer queued is dropped";
        return;
    }
    message->setFlag(IMessage::SendFailed, true);
    processMessages(a_message);
}

void CMessagePool::onMessageExchange(QString const&, MessagePtr const& a_message)
{
    processMessages(a_message);
}

void CMessagePool::processMessages(Ptr<IMessage> const& a_message)
{
    if (!m_sendQuery.contains(a_message))
        appendSendAction(a_message);
    sendAction& action = m_sendQuery[a_message];
    switch (action.state) {
    case sendAction::begin:
        return actionFromBegin(action);
    case sendAction::sendingDirectImmediately:
        return actionFromSendingDirectImmediately(action);
    case sendAction::sendingImmediately:
        return actionFromSendingImmediately(action);
    case sendAction::sendingDirect:
        return actionFromSendingDirect(action);
    default:
        ZYL_ASSERT_FAIL("no case assert");
    }
}

void CMessagePool::appendSendAction(Ptr<IMessage> const& a_msg)
{
    ZYL_ASSERT(!m_sendQuery.contains(a_msg));
    sendAction action;
    action.msg = a_msg;
    action.directContact = check_cast<IContact>(a_msg->to());
    IMessage::MessageFlags const flags = a_msg->messageFlags();
    if (!(flags & IMessage::Direct)) {
        Ptr<IZylContact> const zylContact = action.directContact->zylContact();
        action.otherContacts = contactsOf(zylContact ? zylContact->contactsIterator() : Ptr<IIterator<IContact>>());
    }
    action.mayDelay = !(flags & IMessage::Immediately);
    m_sendQuery.insert(a_msg, action);
}

void CMessagePool::actionFromBegin(sendAction& a_action)
{
    ZYL_ASSERT(a_action.state == sendAction::begin);
    a_action.state = sendAction::sendingDirectImmediately;
    check_cast<CMessage>(a_action.msg)->setFlag(IMessage::Immediately, true);
    attempt(a_action, a_action.directContact, true);
}

void CMessagePool::actionFromSendingDirectImmediately(sendAction& a_action)
{
    if (a_action.msg->delivered(false)) {
        a_action.state = sendAction::deliveredImmediately;
        return endAction(a_action);
    }
    QList<Ptr<IContact>> others;
    for (int i = a_action.next; i < a_action.otherContacts.size(); ++i) {
        if (a_action.otherContacts.at(i) != a_action.directContact)
            others.append(a_action.otherContacts.at(i));
    }
    std::sort(others.begin(), others.end(), compareContactByStatus);
    a_action.otherContacts = others;
    a_action.next = 0;
    a_action.state = sendAction::sendingImmediately;
    actionFromSendingImmediately(a_action);
}

void CMessagePool::actionFromSendingImmediately(sendAction& a_action)
{
    ZYL_ASSERT(a_action.state == sendAction::sendingImmediately);
    Ptr<CMessage> const message = check_cast<CMessage>(a_action.msg);
    if (message->delivered(false)) {
        a_action.state = sendAction::deliveredImmediately;
        return endAction(a_action);
    }
    if (a_action.next < a_action.otherContacts.size()) {
        Ptr<IContact> const contact = a_action.otherContacts.at(a_action.next++);
        message->setFlag(IMessage::Immediately, true);
        return attempt(a_action, contact, false);
    }
    if (a_action.mayDelay) {
        a_action.state = sendAction::sendingDirect;
        message->setFlag(IMessage::Immediately, false);
        return attempt(a_action, a_action.directContact, false);
    }
    a_action.state = sendAction::deliveryFailed;
    message->setFlag(IMessage::Undelivered, true);
    endAction(a_action);
}

void CMessagePool::actionFromSendingDirect(sendAction& a_action)
{
    ZYL_ASSERT(a_action.state == sendAction::sendingDirect);
    ZYL_ASSERT(a_action.mayDelay);
    if (a_action.msg->delivered(false)) {
        a_action.state = sendAction::deliveredDelayed;
        return endAction(a_action);
    }
    a_action.state = sendAction::sending;
    actionFromSending(a_action);
}

void CMessagePool::actionFromSending(sendAction& a_action)
{
    ZYL_ASSERT(a_action.state == sendAction::sending);
    ZYL_ASSERT(a_action.mayDelay);
    if (a_action.msg->delivered(false)) {
        a_action.state = sendAction::deliveredDelayed;
        return endAction(a_action);
    }
    a_action.state = sendAction::deliveryFailed;
    check_cast<CMessage>(a_action.msg)->setFlag(IMessage::Undelivered, true);
    endAction(a_action);
}

void CMessagePool::endAction(sendAction& a_action)
{
    // Out of the queue before anybody hears of the end, so that a listener
    // may send the message anew.
    Ptr<IMessage> const key = a_action.msg;
    sendAction const ended = m_sendQuery.take(key);
    switch (ended.state) {
    case sendAction::deliveredImmediately:
        emit messageDelivered(ended.msg, QDateTime::currentDateTime(), QString());
        break;
    case sendAction::deliveredDelayed:
        emit messageDeliveredDelayed(ended.msg, QString());
        break;
    case sendAction::deliveryFailed:
        emit messageDeliveredFaild(ended.msg, QString());
        break;
    default:
        ZYL_ASSERT_FAIL("no case assert");
    }
}

void CMessagePool::attempt(sendAction& a_action, Ptr<IContact> const& a_contact, bool a_reportError)
{
    quint64 const number = ++m_lastAttempt;
    a_action.attempt = number;
    // Copies: the action and what it holds may be gone once the answer is
    // registered.
    Ptr<IMessage> const message = a_action.msg;
    Ptr<IContact> const contact = a_contact;
    Ptr<CMessagePool> const self = _this_ptr(this);
    Ptr<defer::defer_base> const answer = contact->sendMessage(message);
    ZYL_ASSERT(answer);
    answer->addCallback(
        defer::callback::_callback<void>([self, message, number] { self->attemptEnded(message, number, true); }));
    answer->addErrback(
        defer::callback::_callback<void>([self, message, number] { self->attemptEnded(message, number, false); }));
    if (a_reportError)
        answer->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
}

void CMessagePool::attemptEnded(Ptr<IMessage> const& a_message, quint64 a_attempt, bool a_sent)
{
    auto const found = m_sendQuery.constFind(a_message);
    if (found == m_sendQuery.constEnd() || found->attempt != a_attempt) {
        LOG_TRACE << L"a late answer of send attempt " << a_attempt << L" is dropped";
        return;
    }
    if (a_sent)
        onSent(a_message);
    else
        onSentFailed(a_message);
}

} // namespace NKernel
