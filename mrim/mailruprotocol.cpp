/*
 * Answers questions about the Mail.Ru service: which addresses belong to it, where to log in, how
 * status numbers map to icons, and how a connection is made. The address pattern is built once in
 * the constructor, and isSupportedAccountUin relies on normalizeUIN to apply it. setUp fills the
 * status map from the table below, so the icon look-ups find nothing before it has run. Password
 * recovery and sign-up are left to web pages.
 */
#include "mailruprotocol.h"

#include "mailruconnection.h"
#include "mrimendpoints.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace NZylNetwork::NMailRu {

namespace {

// One row of the map. Several numbers may share an icon, as 7 and 13 share 32, so the way back
// from an icon is not unique.
struct ExtendedStatus
{
    int number;
    int icon;
};

// The MRIM numbers 0 to 3, 25, 28, 31, 49 and 50 have no icon.
constexpr ExtendedStatus kExtendedStatuses[] = {
    { 4, 17 },
    { 5, 29 },
    { 6, 6 },
    { 7, 32 },
    { 8, 28 },
    { 9, 36 },
    { 10, 19 },
    { 11, 8 },
    { 12, 34 },
    { 13, 32 },
    { 14, 13 },
    { 15, 1 },
    { 16, 15 },
    { 17, 25 },
    { 18, 11 },
    { 19, 8 },
    { 20, 4 },
    { 21, 9 },
    { 22, 21 },
    { 23, 18 },
    { 24, 14 },
    { 26, 16 },
    { 27, 33 },
    { 29, 13 },
    { 30, 13 },
    { 32, 13 },
    { 33, 13 },
    { 34, 2 },
    { 35, 2 },
    { 36, 13 },
    { 37, 23 },
    { 38, 23 },
    { 39, 5 },
    { 40, 31 },
    { 41, 18 },
    { 42, 13 },
    { 43, 13 },
    { 44, 13 },
    { 45, 13 },
    { 46, 23 },
    { 47, 29 },
    { 48, 35 },
    { 51, 37 },
};

// indexOfStatusIcon expects exactly two parts around an underscore, so the prefix must hold just
// this one.
QLatin1String const kIconPrefix("status_");

// Domains a.b and c.d would give [a-z0-9._-]+@(a\.b|c\.d). Escaping keeps a dot in a domain from
// matching any character. There are no capitals in the pattern, so the text must be lowered before
// matching.
QString uinPattern()
{
    QStringList domains;
    for (char const* domain : kMailDomains)
        domains << QRegularExpression::escape(QString::fromLatin1(domain));
    return QStringLiteral("[a-z0-9._-]+@(") + domains.join(QLatin1Char('|')) + QLatin1Char(')');
}

void openPage(char const* a_path)
{
    QUrl page;
    page.setScheme(QString::fromLatin1(kWebScheme));
    page.setHost(QString::fromLatin1(kWebHost));
    // With a host set, the path must begin with a slash or the URL is invalid.
    page.setPath(QString::fromLatin1(a_path));
    QDesktopServices::openUrl(page);
}

} // namespace

// Anchoring makes the pattern cover the whole text; otherwise a longer text that merely contains
// an address would match.
CMailRuProtocol::CMailRuProtocol(CBaseProtocolPlugin* a_plugin)
    : CBaseProtocol(a_plugin)
    , m_uinPattern(QRegularExpression::anchoredPattern(uinPattern()))
{
}

bool CMailRuProtocol::isSupportedAccountUin(QString const& a_uin) const
{
    return !normalizeUIN(a_uin).isEmpty();
}

void CMailRuProtocol::setUp()
{
    setIcon(QStringLiteral("logo_mailru_big.png"));
    registerMessageFormat(QStringLiteral("text/plain"), QByteArrayLiteral("UTF-16LE"));
    registerMessageFormat(QStringLiteral("text/rtf"), QByteArrayLiteral("UTF-16LE"));
    for (ExtendedStatus const& status : kExtendedStatuses)
        m_extendedStatuses.insert(status.number, status.icon);
}

QVariant CMailRuProtocol::avatarHash(QByteArray const&) const
{
    return QVariant();
}

int CMailRuProtocol::indexOfStatusIcon(QVariant const& a_value) const
{
    QStringList const parts = a_value.toString().split(QLatin1Char('_'));
    if (parts.size() != 2 || parts.at(1) == QLatin1String("ONLINE"))
        return -1;
    // "status_7" gives 32. A second part that is no number converts to 0, which has no row, and so
    // gives -1 as well.
    return m_extendedStatuses.value(parts.at(1).toInt(), -1);
}

QVariant CMailRuProtocol::statusIconFromIndex(int a_index) const
{
    // The map runs in ascending order of number. "status_19" has icon 8, but icon 8 leads back to
    // "status_11", so a round trip can change the number.
    for (auto status = m_extendedStatuses.begin(); status != m_extendedStatuses.end(); ++status) {
        if (status.value() == a_index)
            return kIconPrefix + QString::number(status.key());
    }
    return QString();
}

QString CMailRuProtocol::defaultServer() const
{
    return QString::fromLatin1(kLoginHost);
}

int CMailRuProtocol::defaultPort() const
{
    return kLoginPort;
}

QString CMailRuProtocol::signature() const
{
    return QStringLiteral("mailru://");
}

QString CMailRuProtocol::normalizeUIN(QString const& a_uin) const
{
    QString const lower = a_uin.toLower();
    return m_uinPattern.match(lower).hasMatch() ? lower : QString();
}

QString CMailRuProtocol::name() const
{
    return QStringLiteral("mail.ru");
}

QString CMailRuProtocol::description() const
{
    return tr("Mail.ru agent v1.7 protocol");
}

void CMailRuProtocol::rememberPassword(QString const&)
{
    openPage(kPasswordReminderPath);
}

IConnection* CMailRuProtocol::createNewConnection(IAccountInternal* a_account)
{
    // Without an account the result is null, which the caller has to expect.
    return a_account ? new CMailRuConnection(a_account, this) : nullptr;
}

void CMailRuProtocol::registerNewUser(QWidget*)
{
    openPage(kSignUpPath);
}

QHash<QString, QString> CMailRuProtocol::smilesTable() const
{
    return {};
}

void CMailRuProtocol::checkPassword(QString const&, QString const&) { }

} // namespace NZylNetwork::NMailRu
