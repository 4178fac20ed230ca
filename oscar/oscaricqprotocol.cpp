/*
 * Describes ICQ to the client: the uins it accepts, its message and avatar formats, its status
 * icons and its default server, and it creates the connections. A uin is normalised before it is
 * matched against m_uinPattern, which the constructor sets and setUinRegExp can replace. Icon
 * names and indexes are converted in both directions, but not symmetrically at the top of the
 * range.
 */
#include "oscaricqprotocol.h"

#include "oscarconnection.h"
#include "oscarendpoints.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace NZylNetwork::NOscar {

namespace {

constexpr int kHighestIconName = 30;
// Indexes above the highest name show the one before it.
constexpr int kIconNameAboveHighest = 29;
// Reading accepts indexes up to 50, although names are written only up to 30.
constexpr int kHighestIconIndex = 50;
QLatin1String const kIconPrefix("icqmood");

} // namespace

COscarIcqProtocol::COscarIcqProtocol(CBaseProtocolPlugin* a_plugin)
    : CBaseProtocol(a_plugin)
{
    setUinRegExp(QStringLiteral("\\d+(-\\d+)*"));
}

bool COscarIcqProtocol::isSupportedAccountUin(QString const& a_uin) const
{
    // "123-456" is matched as "123456". "12-3" leaves too few digits, normalises to an empty
    // string and fails, as the default pattern needs at least one digit.
    return m_uinPattern.match(normalizeUIN(a_uin)).hasMatch();
}

void COscarIcqProtocol::setUp()
{
    setIcon(QStringLiteral("logo_icq_big.png"));
    registerMessageFormat(QStringLiteral("text/html"), QByteArrayLiteral("UTF-16BE"));
    registerAvatarFormat(QStringLiteral("image/jpeg"));
    registerAvatarFormat(QStringLiteral("image/gif"));
}

QVariant COscarIcqProtocol::avatarHash(QByteArray const& a_data) const
{
    return QCryptographicHash::hash(a_data, QCryptographicHash::Md5);
}

int COscarIcqProtocol::indexOfStatusIcon(QVariant const& a_value) const
{
    QString name = a_value.toString();
    if (name.isEmpty())
        return -1;
    bool read = false;
    // "icqmood12" gives 12, and so does a bare "12". Any other text fails the conversion and
    // "icqmood51" the range; both give -1.
    int const index = name.remove(kIconPrefix).toInt(&read);
    return read && index >= 0 && index <= kHighestIconIndex ? index : -1;
}

QVariant COscarIcqProtocol::statusIconFromIndex(int a_index) const
{
    if (a_index < 0)
        return QString();
    // 30 gives "icqmood30", while 31 and 50 both give "icqmood29", so an index above 30 reads back
    // as 29.
    int const shown = a_index > kHighestIconName ? kIconNameAboveHighest : a_index;
    return kIconPrefix + QString::number(shown);
}

QString COscarIcqProtocol::defaultServer() const
{
    return QString::fromLatin1(kLoginHost);
}

int COscarIcqProtocol::defaultPort() const
{
    return kLoginPort;
}

QString COscarIcqProtocol::signature() const
{
    return QStringLiteral("icq://");
}

QString COscarIcqProtocol::normalizeUIN(QString const& a_uin) const
{
    static QRegularExpression const digits(QStringLiteral("^\\d{4,}$"));
    // Only blanks at the ends are dropped: " 12-345 " becomes "12345", but "12 345" keeps its
    // blank and is rejected.
    QString const uin = a_uin.trimmed().remove(QLatin1Char('-'));
    return digits.match(uin).hasMatch() ? uin : QString();
}

QString COscarIcqProtocol::name() const
{
    return QStringLiteral("ICQ");
}

QString COscarIcqProtocol::description() const
{
    return tr("ICQ protocol");
}

void COscarIcqProtocol::rememberPassword(QString const& a_uin)
{
    QUrl page;
    page.setScheme(QString::fromLatin1(kWebScheme));
    page.setHost(QString::fromLatin1(kWebHost));
    page.setPath(QString::fromLatin1(kPasswordRecoveryPath));
    // Encoded in full, so that no character of the uin ends its value.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uin"), QString::fromLatin1(QUrl::toPercentEncoding(a_uin)));
    page.setQuery(query);
    QDesktopServices::openUrl(page);
}

IConnection* COscarIcqProtocol::createNewConnection(IAccountInternal* a_account)
{
    return a_account ? new COscarConnection(a_account, this) : nullptr;
}

void COscarIcqProtocol::registerNewUser(QWidget*) { }

QHash<QString, QString> COscarIcqProtocol::smilesTable() const
{
    return {};
}

void COscarIcqProtocol::checkPassword(QString const& a_uin, QString const& a_password)
{
    // Emitted from within the call, so a directly connected slot runs before checkPassword
    // returns.
    emit passwordChecked(a_uin, a_password, true);
}

void COscarIcqProtocol::setUinRegExp(QString const& a_pattern)
{
    // Anchoring makes the pattern cover the whole uin; without it "abc123" would match on its
    // digits alone.
    m_uinPattern.setPattern(QRegularExpression::anchoredPattern(a_pattern));
}

} // namespace NZylNetwork::NOscar
