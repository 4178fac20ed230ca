/*
 * Sends one chat message through two nested queries. The outer one draws a cookie from the
 * session, takes it as its own id and gives it to the inner one, so the id a caller holds is the
 * cookie written into the packet. The inner query writes the SNAC and registers for its replies.
 * Its complete and failed signals end the outer query, which takes over the inner error first.
 */
#include "requests/icqmessagesendquery.h"

#include "coders/icqsendmessagecoder.h"
#include "oscarconnection.h"
#include "snacfamilies.h"
#include <zyl/network/check.h>
#include <zyl/network/queryerror.h>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

constexpr unsigned short kMessagingError = 0x0001;
constexpr unsigned short kSendMessage = 0x0006;
QString const kSentFormat = QStringLiteral("text/html");

} // namespace

CIcqSendHtmlQuery::CIcqSendHtmlQuery(COscarConnection* a_session)
    : COscarQuery(a_session)
{
}

void CIcqSendHtmlQuery::setParams(QString const& a_uin, QHash<QString, QVariant> const& a_params)
{
    m_uin = a_uin;
    m_params = a_params;
}

void CIcqSendHtmlQuery::start()
{
    // A missing key also gives an empty array, so a message without this format fails here, before
    // a sequence number or request id is used up.
    QByteArray const text = m_params.value(kSentFormat).toByteArray();
    if (text.isEmpty()) {
        failWith(InvalidArguments);
        return;
    }
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kMessagingFamily, kSendMessage, true, 0);
    packet.appendValue(m_cookie, NValues::Cookie);
    packet.appendValue(m_uin, NValues::Uin);
    packet.appendValue(text, NValues::MessageText);
    writePacket<CIcqSendMessageCoder>(packet);
    failUnlessAnswered();
}

void CIcqSendHtmlQuery::onResponse(OscarPacket* a_packet)
{
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    // This comes before the hasEnded check, so a reply to a query that has ended still clears its
    // registration.
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(header.requestId);
    if (hasEnded())
        return;
    // The server refused the message (an unknown or unreachable recipient):
    // the send has failed, whatever it was told before.
    if (header.subtype == kMessagingError)
        failWith(OperationRejected);
    else
        emit complete();
}

CIcqMessageSendQuery::CIcqMessageSendQuery(
    COscarConnection* a_session, OscarSocket* a_socket, QString const& a_uin, QHash<QString, QVariant> const& a_params)
    : CMessageSendQuery(a_session)
{
    // Without a session or a socket the inner query is one made with NotConnected, so the caller
    // learns of it through the same signals as for a real send.
    if (a_socket && a_session) {
        auto* const inner = new CIcqSendHtmlQuery(a_session);
        inner->setParams(a_uin, a_params);
        quint64 const cookie = a_session->nextMessageCookie();
        setId(cookie);
        inner->setCookie(cookie);
        m_inner = inner;
    } else {
        m_inner = new CQueryError(a_session, NotConnected);
    }
    ZYL_NETWORK_CHECK(QObject::connect(m_inner, SIGNAL(complete()), this, SIGNAL(complete())));
    ZYL_NETWORK_CHECK(QObject::connect(m_inner, SIGNAL(failed()), this, SLOT(onFailed())));
}

void CIcqMessageSendQuery::start()
{
    // The pointer is a QPointer: it is null here if the inner query was deleted before the launch.
    if (!m_inner) {
        failWith(InvalidImplementation);
        return;
    }
    m_inner->launch();
}

void CIcqMessageSendQuery::onFailed()
{
    if (hasEnded())
        return;
    // The error is added before failed() goes out, so that a connected slot can already read it.
    addError(m_inner ? m_inner->lastError() : NoImplement);
    emit failed();
}

} // namespace NZylNetwork::NOscar
