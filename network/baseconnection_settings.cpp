// The login server and the proxy an account's settings choose.
#include <zyl/network/baseconnection.h>

#include <zyl/network/baseprotocol.h>
#include <zyl/protocol/iaccountinternal.h>

namespace NZylNetwork {

namespace {

constexpr uint kApplicationProxy = 0;
constexpr uint kNoProxy = 2;

bool isProxyType(uint a_type)
{
    return a_type <= uint(QNetworkProxy::FtpCachingProxy);
}

} // namespace

QString CBaseConnection::loginServerString() const
{
    auto const setting = [this](QString const& a_key) { return m_account ? m_account->setting(a_key) : QVariant(); };
    CBaseProtocol const* const owner = parentProtocol();
    QString server = setting(accountServer).toString();
    if (server.isEmpty() && owner)
        server = owner->defaultServer();
    // A port past 16 bits is kept as it is, so that the socket refuses it
    // rather than connecting somewhere else.
    uint port = setting(accountServerPort).toUInt();
    if (port == 0 && owner)
        port = uint(owner->defaultPort());
    return QStringLiteral("%1:%2").arg(server).arg(port);
}

QNetworkProxy CBaseConnection::proxy() const
{
    if (!m_account)
        return QNetworkProxy::applicationProxy();
    uint const type = m_account->setting(accountProxyType).toUInt();
    // A number that names no proxy kind falls back to the application's.
    if (type == kApplicationProxy || !isProxyType(type))
        return QNetworkProxy::applicationProxy();
    if (type == kNoProxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::ProxyType(type), m_account->setting(accountProxyHost).toString(),
        quint16(m_account->setting(accountProxyPort).toUInt()), m_account->setting(accountProxyUser).toString(),
        m_account->setting(accountProxyPass).toString());
}

} // namespace NZylNetwork
