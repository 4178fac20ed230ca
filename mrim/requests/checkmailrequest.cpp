/*
 * Turns an unread count into a request the user can answer. process asks for a web-mail key first;
 * whether that query succeeds or fails, offer hands the request to the account, and only success
 * can fill m_link. The answer comes back as accepted, rejected or ignored, and each of them leads
 * to release.
 */
#include "requests/checkmailrequest.h"

#include "mailruconnection.h"
#include "mrimconstants.h"
#include "mrimendpoints.h"
#include "requests/openmailboxrequest.h"
#include <zyl/network/check.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace NZylNetwork {

CCheckMailRequest::CCheckMailRequest(CBaseConnection* a_connection)
    : CBaseRequest(a_connection, NewMail)
{
}

namespace NMailRu {

CMailRuCheckMailRequest::CMailRuCheckMailRequest(CMailRuConnection* a_connection, XPacket<CMailRuParser>* a_packet)
    : CCheckMailRequest(a_connection)
    , m_mailCount(a_packet->value<quint32>(kMrimUnreadCountValue))
{
    setParameterValue(PROPERTIES::MsgFrom, a_connection->uin());
    setParameterValue(QStringLiteral("mailCount"), uint(m_mailCount));
    ZYL_NETWORK_CHECK(QObject::connect(this, &CBaseRequest::accepted, this, &CMailRuCheckMailRequest::onAccepted));
    // Rejecting and ignoring need no work of their own, so they go straight to release; accepting
    // goes through onAccepted, which opens the link first.
    ZYL_NETWORK_CHECK(QObject::connect(this, &CBaseRequest::rejected, this, &CBaseRequest::release));
    ZYL_NETWORK_CHECK(QObject::connect(this, &CBaseRequest::ignored, this, &CBaseRequest::release));
}

CMailRuConnection* CMailRuCheckMailRequest::session() const
{
    return qobject_cast<CMailRuConnection*>(parentConnection());
}

void CMailRuCheckMailRequest::process()
{
    auto* const key = new COpenMailBoxRequest(session());
    ZYL_NETWORK_CHECK(key->addCallback(this, SLOT(onLinkReady())));
    ZYL_NETWORK_CHECK(key->addErrback(this, SLOT(onLinkFailed())));
    key->launch();
}

QUrl CMailRuCheckMailRequest::webMailLink(QString const& a_base, QString const& a_uin, QString const& a_key)
{
    QUrl link(a_base);
    link.setPath(QLatin1String(kWebMailPath));
    // Encoded here, so that "&", "=", "+" and "/" of a key stay its own.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Login"), QString::fromLatin1(QUrl::toPercentEncoding(a_uin)));
    // A key "a+b=" goes out as "a%2Bb%3D".
    query.addQueryItem(QStringLiteral("agent"), QString::fromLatin1(QUrl::toPercentEncoding(a_key)));
    link.setQuery(query);
    return link;
}

void CMailRuCheckMailRequest::onLinkReady()
{
    // sender() names the key query only while its signal runs this slot; a direct call would find
    // none and offer the request without a link.
    auto const* const key = qobject_cast<COpenMailBoxRequest*>(sender());
    CMailRuConnection const* const owner = session();
    // The link is kept fully encoded because onAccepted parses it in StrictMode, which does not
    // repair stray characters.
    if (key && owner)
        m_link = webMailLink(owner->webMailUrl(), owner->uin(), key->key()).toString(QUrl::FullyEncoded);
    offer();
}

void CMailRuCheckMailRequest::onLinkFailed()
{
    offer();
}

void CMailRuCheckMailRequest::offer()
{
    CMailRuConnection const* const owner = session();
    // Without a session or an account nobody can be asked, and the request is not offered.
    IAccountInternal* const account = owner ? owner->parentAccount() : nullptr;
    if (account)
        account->onRequest(this);
}

void CMailRuCheckMailRequest::onAccepted()
{
    // The link is empty when no key came; accepting then only releases the request.
    if (!m_link.isEmpty())
        QDesktopServices::openUrl(QUrl(m_link, QUrl::StrictMode));
    release();
}

} // namespace NMailRu

} // namespace NZylNetwork
