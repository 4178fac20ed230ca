/*
 * Turns an address into a picture link and a cache file name, lets the download pool fetch the one
 * into the other, and reads the file back into memory. The pool reports through two static
 * callbacks that carry the request as their context; both end in onResponse, which chooses between
 * completion and failure. A pool error fails the request directly.
 */
#include "requests/avatarrequest.h"

#include "mrimconstants.h"
#include <zyl/network/check.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace NZylNetwork::NMailRu {

namespace {

constexpr char kAvatarCacheFolder[] = "/.ZYL/cache/mrim-avatars";

// One path segment that cannot leave its place: "/", "?", "#" and "%" are
// encoded.
QString avatarSegment(QString const& a_text)
{
    // Percent-encoded text is pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(a_text));
}

// QUrl decodes an encoded dot again, so these would climb the path.
bool avatarClimbs(QString const& a_segment)
{
    return a_segment == QLatin1String(".") || a_segment == QLatin1String("..");
}

} // namespace

CAvatarRequest::CAvatarRequest(CMailRuConnection* a_session, QString const& a_uin, QString const& a_host)
    : CMrimQuery(a_session)
    , m_pool(QNetworkProxy(QNetworkProxy::NoProxy))
    , m_uin(a_uin)
    , m_host(a_host)
{
    m_pool.setCallbacks(&CAvatarRequest::onReady, &CAvatarRequest::onFileComplete, this);
    ZYL_NETWORK_CHECK(QObject::connect(&m_pool, &CDownloadPool::error, this, [this](QString const& a_text) {
        qCWarning(networkLog) << "The avatar of" << m_uin << "could not be fetched:" << a_text;
        failWith(NErrors::UnknownError);
    }));
}

QString CAvatarRequest::uin() const
{
    return m_uin;
}

QByteArray CAvatarRequest::imageData() const
{
    return m_imageData;
}

QString CAvatarRequest::cacheFolder()
{
    QString const folder = QDir::homePath() + QLatin1String(kAvatarCacheFolder);
    // mkpath also succeeds for a folder that is already there, so its permissions are narrowed
    // again at each call. The path is returned even when the folder could not be made.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString CAvatarRequest::cacheFileName(QString const& a_uin)
{
    // Lower-casing lets two spellings of one address share a file, and the 40 hex digits keep
    // characters such as "/" out of the file name.
    return QString::fromLatin1(QCryptographicHash::hash(a_uin.toLower().toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString CAvatarRequest::avatarLink(QString const& a_uin, QString const& a_host)
{
    QStringList const parts = a_uin.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return {};
    QString domain = parts[1];
    domain.remove(QStringLiteral(".ru"));
    if (avatarClimbs(domain) || avatarClimbs(parts[0]))
        return {};
    QUrl link;
    link.setScheme(QStringLiteral("http"));
    link.setAuthority(a_host);
    // The segments are encoded already. TolerantMode reads "%2F" as an encoded slash, where the
    // default mode of setPath would encode the "%" once more, to "%252F". A local part "joe" at
    // "mail.ru" gives the path "/mail/joe/_mrimavatar".
    link.setPath(
        QStringLiteral("/%1/%2/_mrimavatar").arg(avatarSegment(domain), avatarSegment(parts[0])), QUrl::TolerantMode);
    return link.toString(QUrl::FullyEncoded);
}

void CAvatarRequest::start()
{
    QString const link = avatarLink(m_uin, m_host);
    if (link.isEmpty()) {
        failWith(NErrors::InvalidArguments);
        return;
    }
    // Only a request that fetches makes the folder.
    m_pool.setStoragePath(cacheFolder());
    m_pool.addLink(link, cacheFileName(m_uin));
}

void CAvatarRequest::onResponse(XPacket<CMailRuParser>* a_packet)
{
    // The pool may still call back after an error or a picture has ended the request.
    if (hasEnded())
        return;
    if (a_packet && a_packet->contains(kMrimAvatarValue)) {
        QByteArray const picture = a_packet->value<QByteArray>(kMrimAvatarValue);
        if (!picture.isEmpty()) {
            m_imageData = picture;
            emit complete();
            return;
        }
    }
    if (m_imageData.isEmpty())
        failWith(NErrors::UnknownError);
}

void CAvatarRequest::onReady(void* a_context)
{
    if (a_context)
        static_cast<CAvatarRequest*>(a_context)->onResponse(nullptr);
}

void CAvatarRequest::onFileComplete(QString const& a_path, void* a_context)
{
    if (!a_context)
        return;
    XPacket<CMailRuParser> packet;
    QFile file(a_path);
    // A file that cannot be opened leaves the packet without a picture, which onResponse takes as
    // a failure.
    if (file.open(QIODevice::ReadOnly))
        packet.appendValue(file.readAll(), kMrimAvatarValue);
    static_cast<CAvatarRequest*>(a_context)->onResponse(&packet);
}

} // namespace NZylNetwork::NMailRu
