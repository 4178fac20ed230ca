/*
 * Sends the request for authorisation and the answer to one, both without waiting for a reply.
 * setParams only stores the values and start reads them, so it has to be called first.
 */
#include "requests/authorizequeries.h"

#include "coders/authorisationcoders.h"
#include "snacfamilies.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kGrantInAdvance = 0x0014;
constexpr unsigned short kAskAuthorisation = 0x0018;
constexpr unsigned short kAnswerAuthorisation = 0x001A;

} // namespace

void CAuthorizeQuery::setParams(QString const& a_contact, QString const& a_text)
{
    m_contactUin = a_contact;
    m_requestText = a_text;
}

void CAuthorizeQuery::start()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kListFamily, kAskAuthorisation, false, 0);
    packet.appendValue(m_contactUin, NValues::Uin);
    packet.appendValue(m_requestText, NValues::MessageText);
    writePacket<CAuthRequestCoder>(packet);
    // Completion means only that the request was written; it says nothing about the contact's
    // decision.
    emit complete();
}

void CAuthorizeQuery::onResponse(OscarPacket*) { }

void CPleaseAuthorizeQuery::setParams(QString const& a_contact, QString const& a_reason, bool a_grant)
{
    m_contactUin = a_contact;
    m_reasonText = a_reason;
    m_grant = a_grant;
}

void CPleaseAuthorizeQuery::start()
{
    if (m_grant) {
        OscarPacket grant;
        addFlapHeader(&grant, 2);
        addSnacHeader(&grant, kListFamily, kGrantInAdvance, false, 0);
        grant.appendValue(m_contactUin, NValues::Uin);
        writePacket<CGrantAutorizationCoder>(grant);
    }
    OscarPacket answer;
    addFlapHeader(&answer, 2);
    addSnacHeader(&answer, kListFamily, kAnswerAuthorisation, false, 0);
    answer.appendValue(m_contactUin, NValues::Uin);
    // An empty reason is left out altogether, so the packet holds no MessageText entry rather than
    // an empty one.
    if (!m_reasonText.isEmpty())
        answer.appendValue(m_reasonText, NValues::MessageText);
    // The cast keeps the stored value a single byte; the conditional alone would yield an int.
    answer.appendValue(static_cast<unsigned char>(m_grant ? 1 : 0), NValues::Params);
    writePacket<CPleaseAutorizeCoder>(answer);
    emit complete();
}

void CPleaseAuthorizeQuery::onResponse(OscarPacket*) { }

} // namespace NZylNetwork::NOscar
