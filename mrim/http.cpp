/*
 * Downloads files and sends form posts over one network manager. A download runs as a chain:
 * OnStartDownloadFile() resets the state, a HEAD supplies m_totalSize, DownLoad() decides between
 * a stored file, a resume and a fresh GET, and the reply's signals write the file until
 * onDownloadFinished() judges the outcome. Limits, deadlines and OnAbort() all work by aborting
 * the reply, so the reason is recorded beforehand and read in the finish handler. Posts run
 * independently of that chain, matched to their command ids by reply.
 */
#include "http.h"

#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

#include <QAuthenticator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

QString const ProtocolDict::SetCookie = QStringLiteral("set-cookie");
QString const ProtocolDict::Cookie = QStringLiteral("Cookie");
QString const ProtocolDict::POST = QStringLiteral("POST");
QString const ProtocolDict::Host = QStringLiteral("Host");
QString const ProtocolDict::ContentLegnth = QStringLiteral("content-length");

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpPartial = 206;
constexpr int kHttpFound = 302;
constexpr int kHttpNotFound = 404;
// The most a download or a post's answer brings: an avatar takes a few
// hundred KB at most.
constexpr qint64 kHttpBodyLimit = 512 * 1024;
// Past it a reply stops reading from its socket; twice the limit, so that
// the count in the handlers passes the limit first.
constexpr qint64 kHttpReadBuffer = 2 * kHttpBodyLimit;
// Dynamic properties on the reply carry the reason for an abort, so that overlapping posts and a
// download don't share one flag.
char const kPastLimit[] = "zylPastLimit";
// The longest a request may take, its answer's body included: a host that
// takes the request and then keeps silent, or trickles bytes, ends there.
constexpr int kHttpReplyDeadlineMs = 60000;
char const kTimedOut[] = "zylTimedOut";

// Gives 0 when no HTTP answer came at all, which the callers treat like any other unwanted status.
int httpStatus(QNetworkReply const* a_reply)
{
    return a_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The reply is the timer's context, so the timer dies with it and the lambda never sees a deleted
// reply. The mark is set before abort(), which can emit finished() before it returns.
QNetworkReply* withDeadline(QNetworkReply* a_reply)
{
    QTimer::singleShot(NZylNetwork::scaledInterval(kHttpReplyDeadlineMs), a_reply, [a_reply] {
        a_reply->setProperty(kTimedOut, true);
        a_reply->abort();
    });
    return a_reply;
}

bool timedOut(QNetworkReply const* a_reply)
{
    return a_reply->property(kTimedOut).toBool();
}

} // namespace

CHttp::CHttp(QObject* a_parent, QNetworkProxy const& a_proxy)
    : QObject(a_parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_proxy(a_proxy)
{
    // Direct connections, because the manager reads the authenticator as soon as the signal
    // returns; a queued slot would fill it too late.
    ZYL_NETWORK_CHECK(QObject::connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
        &CHttp::onAuthenticationRequired, Qt::DirectConnection));
    ZYL_NETWORK_CHECK(QObject::connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
        &CHttp::proxyAuthenticationRequired, Qt::DirectConnection));
}

CHttp::~CHttp()
{
    // The replies the manager aborts on its way out report to nobody.
    for (QNetworkReply* const reply : m_manager->findChildren<QNetworkReply*>())
        reply->disconnect(this);
    // Deleted here and not left to QObject, which would delete this child only after members such
    // as m_commandIds are gone.
    delete m_manager;
    closeFile();
}

QNetworkRequest CHttp::request(QUrl const& a_url) const
{
    QNetworkRequest made(a_url);
    // The manager would ask for gzip and inflate it unseen, which breaks the
    // size checks.
    made.setRawHeader("Accept-Encoding", "identity");
    // Manual control keeps the manager's own cookie jar out of it: the only cookies sent are those
    // OnPost() adds from m_cookies, and downloads carry none.
    made.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    made.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    made.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return made;
}

void CHttp::OnStartDownloadFile(QString a_link, QString a_fullFileName)
{
    m_aborted = false;
    m_dir = QFileInfo(a_fullFileName).absolutePath();
    m_fileName = a_fullFileName;
    m_url = a_link;
    m_totalSize = 0;
    m_offset = 0;
    SendSizeRequest();
}

void CHttp::SendSizeRequest()
{
    m_sizeRequest = withDeadline(m_manager->head(request(QUrl(m_url))));
    ZYL_NETWORK_CHECK(QObject::connect(m_sizeRequest, &QNetworkReply::finished, this, &CHttp::onSizeReplyFinished));
}

void CHttp::onSizeReplyFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_sizeRequest)
        return;
    reply->deleteLater();
    m_sizeRequest = nullptr;
    // Checked before the status, since OnAbort() also arrives here as a finished reply.
    if (m_aborted) {
        emit DownLoadingAborted();
        return;
    }
    if (timedOut(reply)) {
        fail(timeoutText(), false);
        return;
    }
    int const status = httpStatus(reply);
    // A 302 still standing here lets the GET go ahead; onDownloadFinished() itself accepts only
    // 200 and 206.
    if (status != kHttpOk && status != kHttpPartial && status != kHttpFound) {
        fail(status == kHttpNotFound ? tr("Url не найден") : tr("Загрузка не удалась: %1.").arg(reply->errorString()),
            false);
        return;
    }
    if (!withinLimit(reply, 0, 0)) {
        fail(limitText(), true);
        return;
    }
    bool read = false;
    qint64 const size = reply->rawHeader(ProtocolDict::ContentLegnth.toLatin1()).trimmed().toLongLong(&read);
    // 0 stands for an unknown size, used when the length is missing, unreadable or not positive.
    // DownLoad() then sends no range and takes any file it keeps as complete.
    m_totalSize = read && size > 0 ? size : 0;
    DownLoad(m_url);
}

void CHttp::DownLoad(QString const& a_link)
{
    if (m_aborted)
        return;
    if (!QDir().mkpath(m_dir)) {
        fail(tr("Не удалось создать директорию %1").arg(m_dir), false);
        return;
    }
    closeFile();
    m_file = new QFile(m_fileName);
    m_offset = 0;
    m_received = 0;
    // A file past the limit is no picture of ours, whatever its name.
    if (m_file->exists() && m_file->size() > kHttpBodyLimit)
        m_file->remove();
    if (m_file->exists()) {
        // With 1000 bytes expected, a stored file of 1000 ends the download without a GET, while
        // one of 400 sets m_offset to 400 and is resumed from there.
        if (m_file->size() >= m_totalSize) {
            closeFile();
            emit DownLoadFileComplete(m_fileName);
            return;
        }
        m_offset = m_file->size();
    }
    // Opened only to create the file and prove it writable before the GET is spent. The real mode
    // depends on the answer's status, so onDownloadMetaData() opens it again.
    if (!m_file->open(QIODevice::Append)) {
        fail(tr("Не удалось сохранить файл %1: %2.").arg(m_fileName, m_file->errorString()), false);
        return;
    }
    m_file->close();

    QNetworkRequest get = request(QUrl(a_link));
    if (m_totalSize != 0)
        get.setRawHeader("Range", QStringLiteral("bytes=%1-%2").arg(m_offset).arg(m_totalSize).toLatin1());
    m_download = withDeadline(m_manager->get(get));
    m_download->setReadBufferSize(kHttpReadBuffer);
    ZYL_NETWORK_CHECK(QObject::connect(m_download, &QNetworkReply::metaDataChanged, this, &CHttp::onDownloadMetaData));
    ZYL_NETWORK_CHECK(QObject::connect(m_download, &QNetworkReply::readyRead, this, &CHttp::onDownloadReadyRead));
    ZYL_NETWORK_CHECK(QObject::connect(m_download, &QNetworkReply::downloadProgress, this, &CHttp::onDownloadProgress));
    ZYL_NETWORK_CHECK(QObject::connect(m_download, &QNetworkReply::finished, this, &CHttp::onDownloadFinished));
}

// Opens the file once the status is known. For any status but 200 and 206 it stays closed, which
// keeps the text of an error page out of it. An already open file is left alone if the signal
// comes again.
void CHttp::onDownloadMetaData()
{
    if (!m_download || sender() != m_download || !m_file || m_file->isOpen())
        return;
    int const status = httpStatus(m_download);
    // Only a range answer continues the file; a whole body replaces it.
    if (status == kHttpPartial) {
        m_file->open(QIODevice::Append);
    } else if (status == kHttpOk) {
        // Reset before the limit check: with 400 bytes stored and a whole body of 1000 coming, the
        // total is 1000 and not 1400.
        m_offset = 0;
        m_file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
        return;
    }
    // The abort inside withinLimit() may already have run onDownloadFinished(), which clears
    // m_download and m_file, so nothing may use them after a false result.
    if (!withinLimit(m_download, m_offset, 0))
        return;
    emit DataReadProgress(int(m_offset), int(m_totalSize));
}

void CHttp::onDownloadReadyRead()
{
    if (!m_download || sender() != m_download)
        return;
    // Read even when the file is closed, because a full read buffer would stall the reply.
    QByteArray const bytes = m_download->readAll();
    m_received += bytes.size();
    if (!withinLimit(m_download, m_file && m_file->isOpen() ? m_offset : 0, m_received))
        return;
    // A short write ends the transfer; onDownloadFinished() then finds the error and removes the
    // file.
    if (m_file && m_file->isOpen() && m_file->write(bytes) != bytes.size())
        m_download->abort();
}

void CHttp::onDownloadProgress(qint64 a_done, qint64)
{
    // a_done counts only this reply's body, so a resume from 400 with 100 bytes received reports
    // 500.
    if (sender() == m_download)
        emit DataReadProgress(int(a_done + m_offset), int(m_totalSize));
}

void CHttp::onDownloadFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != m_download)
        return;
    reply->deleteLater();
    m_download = nullptr;
    if (m_aborted) {
        closeFile();
        emit DownLoadingAborted();
        return;
    }
    // The limit and the deadline are tested ahead of the general error, as both look like a plain
    // cancelled request there. These cases remove the file, since its content can't be relied on
    // for a resume.
    if (reply->property(kPastLimit).toBool()) {
        fail(limitText(), true);
        return;
    }
    if (timedOut(reply)) {
        fail(timeoutText(), true);
        return;
    }
    int const status = httpStatus(reply);
    if (status != kHttpOk && status != kHttpPartial) {
        fail(status == kHttpNotFound ? tr("Url не найден") : tr("Загрузка не удалась: %1.").arg(reply->errorString()),
            false);
        return;
    }
    if (reply->error() != QNetworkReply::NoError || (m_file && m_file->error() != QFileDevice::NoError)) {
        fail(tr("Загрузка не удалась: %1.").arg(reply->errorString()), true);
        return;
    }
    // Closing flushes what QFile still buffers; the size read from disk next could otherwise be
    // short.
    closeFile();
    if (QFileInfo(m_fileName).size() >= m_totalSize)
        emit DownLoadFileComplete(m_fileName);
    else
        fail(tr("Загрузка не удалась: размер скачиваемого файла равен нулю"), false);
}

void CHttp::fail(QString const& a_text, bool a_removeFile)
{
    // Closed first, so that the size on disk is final and the file can be removed on platforms
    // that refuse to delete an open one.
    closeFile();
    // An empty file left behind would pass for a picture of unknown size.
    if (a_removeFile || QFileInfo(m_fileName).size() == 0)
        QFile::remove(m_fileName);
    emit DownLoadingAborted();
    if (!a_text.isEmpty())
        emit Error(a_text);
}

bool CHttp::withinLimit(QNetworkReply* a_reply, qint64 a_offset, qint64 a_received)
{
    bool announced = false;
    qint64 const length = a_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    // The larger of the announced and received lengths counts, so a missing or understated length
    // doesn't help a reply past the limit. With 400000 bytes stored and 200000 announced, 600000
    // exceeds 524288 and the result is false; exactly 524288 passes.
    if (a_offset + qMax(announced ? length : 0, a_received) <= kHttpBodyLimit)
        return true;
    // Marked before the abort, whose finish handler may run at once and reads the mark. A reply
    // that has already finished is only marked.
    a_reply->setProperty(kPastLimit, true);
    if (a_reply->isRunning())
        a_reply->abort();
    return false;
}

QString CHttp::limitText()
{
    return tr("Загрузка прервана: ответ больше %1 байт.").arg(kHttpBodyLimit);
}

QString CHttp::timeoutText()
{
    return tr("Загрузка прервана: сервер не ответил за %1 с.").arg(kHttpReplyDeadlineMs / 1000);
}

void CHttp::closeFile()
{
    delete m_file;
    m_file = nullptr;
}

void CHttp::OnPost(QString a_postUrl, QString a_xml, int a_commandId)
{
    QUrl url(a_postUrl);
    // The query is dropped from the address; the data to send is a_xml, which becomes the body.
    url.setQuery(QString());
    QNetworkRequest post = request(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    if (!m_cookies.isEmpty())
        post.setRawHeader(ProtocolDict::Cookie.toLatin1(), m_cookies.header().toLatin1());
    QByteArray const body = a_xml.toUtf8();
    QNetworkReply* const reply = withDeadline(m_manager->post(post, body));
    reply->setReadBufferSize(kHttpReadBuffer);
    // Keyed by reply, so several posts can be under way and each answer finds its own id.
    m_commandIds.insert(reply, a_commandId);
    ZYL_NETWORK_CHECK(QObject::connect(reply, &QNetworkReply::finished, this, &CHttp::onPostFinished));
    ZYL_NETWORK_CHECK(QObject::connect(reply, &QNetworkReply::downloadProgress, this,
        [reply](qint64 a_received, qint64) { withinLimit(reply, 0, a_received); }));

    // A textual account for RequestSent(), put together from the request object. Headers the
    // manager adds by itself while sending are not in it.
    QString header = QStringLiteral("%1 %2 HTTP/1.1\r\n%3: %4\r\n")
                         .arg(ProtocolDict::POST, url.path(QUrl::FullyEncoded), ProtocolDict::Host, url.host());
    for (QByteArray const& name : post.rawHeaderList())
        header += QString::fromLatin1(name + ": " + post.rawHeader(name) + "\r\n");
    emit RequestSent(a_commandId, header, a_xml);
}

void CHttp::onPostFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    int const commandId = m_commandIds.take(reply);
    // Taken before the outcome is looked at, so cookies of a failed or cut-off answer are kept
    // too.
    m_cookies.take(reply->rawHeader(ProtocolDict::SetCookie.toLatin1()));
    if (reply->property(kPastLimit).toBool() || timedOut(reply)) {
        emit Error(timedOut(reply) ? timeoutText() : limitText());
        // A post that was cut off still reports under its id, with an empty body, after the error.
        // Other failures show only in the status and headers of the ordinary report.
        emit PostRecieved(commandId, headerText(reply), QByteArray());
        return;
    }
    emit PostRecieved(commandId, headerText(reply), reply->readAll());
}

QString CHttp::headerText(QNetworkReply* a_reply)
{
    QString text = QStringLiteral("HTTP/1.1 %1 %2\r\n")
                       .arg(httpStatus(a_reply))
                       .arg(a_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    for (auto const& pair : a_reply->rawHeaderPairs())
        text += QString::fromLatin1(pair.first + ": " + pair.second + "\r\n");
    return text;
}

void CHttp::OnAbort()
{
    // Set before the aborts, as the finish handlers may run inside them and must see it.
    m_aborted = true;
    // The list copies the raw pointers. The handlers clear the members but release the replies
    // through deleteLater(), so both stay valid for the loop. Posts are not touched.
    for (QNetworkReply* const reply : { m_sizeRequest.data(), m_download.data() }) {
        if (reply)
            reply->abort();
    }
}

void CHttp::OnSetupProxy(QString a_address, int a_port, QString a_login, QString a_password)
{
    // Unlike the constructor's proxy, this one is applied to the manager and serves the requests
    // made afterwards.
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, a_address, quint16(a_port), a_login, a_password));
}

void CHttp::onAuthenticationRequired(QNetworkReply* a_reply, QAuthenticator* a_authenticator)
{
    QUrl const url = a_reply->url();
    if (url.userName().isEmpty())
        return;
    a_authenticator->setUser(url.userName());
    a_authenticator->setPassword(url.password());
}

void CHttp::proxyAuthenticationRequired(QNetworkProxy const& a_proxy, QAuthenticator* a_authenticator)
{
    a_authenticator->setUser(a_proxy.user());
    a_authenticator->setPassword(a_proxy.password());
}
