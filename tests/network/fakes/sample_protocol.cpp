/*
 * Gives the protocol layer fixed, predictable answers, so that tests can register several
 * protocols differing only in signature and uin pattern. Connections it creates are scripted ones,
 * and the operations a test has no use for do nothing.
 */
#include "sample_protocol.h"

#include "scripted_connection.h"

Network CSampleProtocolPlugin::network() const
{
    return Network(QStringLiteral("test"));
}

// Anchoring makes the pattern cover the whole uin: "[0-9]+" accepts "123" but not "123a".
CSampleProtocol::CSampleProtocol(NZylNetwork::CBaseProtocolPlugin* a_plugin, QString a_signature, QString a_uinPattern)
    : CBaseProtocol(a_plugin)
    , m_signature(std::move(a_signature))
    , m_uins(QRegularExpression::anchoredPattern(a_uinPattern))
{
}

bool CSampleProtocol::isSupportedAccountUin(QString const& a_uin) const
{
    return m_uins.match(a_uin).hasMatch();
}

void CSampleProtocol::setUp()
{
    ++setUpCount;
    setIcon(QStringLiteral("test.png"));
    registerMessageFormat(QStringLiteral("text/plain"), "UTF-8");
    registerAvatarFormat(QStringLiteral("image/png"));
}

// Two images of the same length get the same hash, so a test that needs different hashes must use
// different lengths.
QVariant CSampleProtocol::avatarHash(QByteArray const& a_data) const
{
    return a_data.size();
}

int CSampleProtocol::indexOfStatusIcon(QVariant const& a_value) const
{
    bool read = false;
    // "icon3" and plain "3" both give 3, while "icon" or an empty value leaves no number and gives
    // -1.
    int const index = a_value.toString().remove(QStringLiteral("icon")).toInt(&read);
    return read ? index : -1;
}

QVariant CSampleProtocol::statusIconFromIndex(int a_index) const
{
    return QStringLiteral("icon%1").arg(a_index);
}

QString CSampleProtocol::defaultServer() const
{
    return QStringLiteral("login.test");
}

int CSampleProtocol::defaultPort() const
{
    return 5190;
}

QString CSampleProtocol::signature() const
{
    return m_signature;
}

QString CSampleProtocol::normalizeUIN(QString const& a_uin) const
{
    return a_uin.trimmed();
}

QString CSampleProtocol::name() const
{
    return m_signature;
}

QString CSampleProtocol::description() const
{
    return {};
}

void CSampleProtocol::rememberPassword(QString const&) { }

IConnection* CSampleProtocol::createNewConnection(IAccountInternal* a_account)
{
    return new CScriptedConnection(a_account, this);
}

void CSampleProtocol::registerNewUser(QWidget*) { }

QHash<QString, QString> CSampleProtocol::smilesTable() const
{
    return {};
}

// Accepts whatever password is given and emits before returning, so listeners must be connected
// before the call.
void CSampleProtocol::checkPassword(QString const& a_uin, QString const& a_password)
{
    emit passwordChecked(a_uin, a_password, true);
}
