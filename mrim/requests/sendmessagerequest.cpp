/*
 * Writes one message to the session's socket and leaves the packet that comes back to the base
 * handler's endWithAnswer(). start() puts the recipient and both forms of the text into the
 * packet, so setUin() and setMessageData() have to run first.
 */
#include "requests/sendmessagerequest.h"

#include "messagecoders.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimsocket.h"

namespace NZylNetwork::NMailRu {

CSendMessageRequest::CSendMessageRequest(CMailRuConnection* a_session)
    : CMrimDefaultHandler(a_session)
{
}

void CSendMessageRequest::setUin(QString const& a_uin)
{
    m_uin = a_uin;
}

void CSendMessageRequest::setMessageData(QHash<QString, QVariant> const& a_data)
{
    // A second call replaces both texts: a key absent from it empties that text rather than
    // keeping the earlier one.
    m_text = a_data.value(QStringLiteral("text/plain")).toByteArray();
    m_rtf = a_data.value(QStringLiteral("text/rtf")).toByteArray();
}

void CSendMessageRequest::start()
{
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, kMrimMessage, true);
    packet.appendValue(m_uin, kMrimUinValue);
    packet.appendValue(m_text, kMrimMessageTextValue);
    packet.appendValue(m_rtf, kMrimMessageRtfValue);
    packet.write<CSendMessageCoder>(connection);
    failUnlessAnswered();
}

void CSendMessageRequest::onResponse(XPacket<CMailRuParser>* a_packet)
{
    endWithAnswer(a_packet);
}

} // namespace NZylNetwork::NMailRu
