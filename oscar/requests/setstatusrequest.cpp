/*
 * Collects the parts of a status change as bits in m_parts and writes the chosen ones in a single
 * SNAC. The setters must run before start(), which reads the bits once. After that a reply, or the
 * timer if none comes, ends the query; a silent server counts as success.
 */
#include "requests/setstatusrequest.h"

#include "coders/setstatuscoder.h"
#include "oscarconnection.h"
#include "snacfamilies.h"
#include "statuscodec.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kSetStatus = 0x001E;

} // namespace

CSetStatusRequest::CSetStatusRequest(COscarConnection* a_session, OscarSocket* a_socket)
    : COscarQuery(a_session)
    , m_targetStatus(a_session ? a_session->targetStatusWord() : 0)
{
    // The base constructor took the session's current socket; this replaces it with the one given,
    // which may not be the session's yet.
    setSocket(a_socket);
    m_timeout.setSingleShot(true);
    QObject::connect(&m_timeout, &QTimer::timeout, this, &CSetStatusRequest::onUnanswered);
}

void CSetStatusRequest::setTargetStatus(unsigned int a_word)
{
    m_targetStatus = a_word;
    // The value from the constructor is not sent by itself: without this bit start() leaves the
    // status word out.
    m_parts |= StatusWord;
}

void CSetStatusRequest::addDcInfo()
{
    m_parts |= DirectConnection;
}

void CSetStatusRequest::setExtendedStatus(QString const& a_icon, QString const& a_text)
{
    m_icon = a_icon;
    m_text = a_text;
    m_parts |= ExtendedStatus;
}

void CSetStatusRequest::start()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kGenericFamily, kSetStatus, true, 0);
    if (m_parts & StatusWord)
        packet.appendValue(m_targetStatus, NValues::Status);
    // Text and icon go together, so setting one with the other empty still puts both values into
    // the packet.
    if (m_parts & ExtendedStatus) {
        packet.appendValue(m_text, NValues::StatusText);
        packet.appendValue(m_icon, NValues::StatusIcon);
    }
    // Only the presence of the value is chosen here; the connection details are not held by this
    // query.
    if (m_parts & DirectConnection)
        packet.appendValue(true, NValues::Params);
    writePacket<CSetStatusCoder>(packet);
    // Started after the write, which throws when there is no socket, so the timer runs only for a
    // packet that was handed to one.
    m_timeout.start(scaledInterval(kReplyTimeoutMs));
}

void CSetStatusRequest::onUnanswered()
{
    if (hasEnded())
        return;
    qCDebug(networkLog) << "No own-information reply to the status SNAC; the status counts as set";
    emit complete();
}

bool CSetStatusRequest::isShownBy(OscarPacket const& a_selfInfo) const
{
    // The decoded statuses are compared, not the raw words, so words that differ but decode to the
    // same status match. A request without the status word never matches.
    return (m_parts & StatusWord) && a_selfInfo.contains(NValues::Status)
        && decodeStatus(a_selfInfo.value<unsigned int>(NValues::Status)) == decodeStatus(m_targetStatus);
}

void CSetStatusRequest::onResponse(OscarPacket* a_packet)
{
    m_timeout.stop();
    if (hasEnded())
        return;
    // The family's error SNAC: the server kept the status it had.
    if (a_packet->value<_SNAC_HEADER>(NValues::SnacHeader).subtype == kErrorSubtype)
        failWith(NErrors::OperationRejected);
    else
        emit complete();
}

} // namespace NZylNetwork::NOscar
