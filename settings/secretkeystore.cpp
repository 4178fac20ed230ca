/*
 * Keeps the settings key in the system's credential store or in a Base64 file, behind one reading
 * and writing interface. A key of the wrong length counts as no key. runKeychainJob() turns the
 * asynchronous QtKeychain job into a blocking call with a time limit.
 */
#include <zyl/settings/secretkeystore.h>

#include <zyl/settings/keychainjob.h>

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>

#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace NSettings {

namespace {

QString const kService = QStringLiteral("weftline-zyl");
QString const kKeyName = QStringLiteral("settings-secret-key");

bool runJob(QKeychain::Job& a_job, int a_timeoutMs)
{
    return runKeychainJob(a_job, a_timeoutMs) == QKeychain::NoError;
}

} // namespace

QKeychain::Error runKeychainJob(QKeychain::Job& a_job, int a_timeoutMs)
{
    // readKey() and writeKey() keep the job on their stack, so it must not delete itself.
    a_job.setAutoDelete(false);
    // The nested loop delivers the program's other events too, so unrelated slots may run before
    // this returns.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&a_job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeSeam::scaled(std::chrono::milliseconds(a_timeoutMs)), &loop, &QEventLoop::quit);
    a_job.start();
    // A job that finished inside start() has already called quit(), which does nothing before
    // exec(); without this test the wait would last the full timeout.
    if (!finished)
        loop.exec();
    if (!finished) {
        LOG_WARN << L"credential store did not answer in time";
        return QKeychain::NoBackendAvailable;
    }
    // A missing entry is the normal answer before a first key is written, so it is not logged.
    if (a_job.error() != QKeychain::NoError && a_job.error() != QKeychain::EntryNotFound) {
        LOG_INFO << L"credential store: " << a_job.errorString();
    }
    return a_job.error();
}

CKeychainKeyStore::CKeychainKeyStore(int a_timeoutMs)
    : m_timeoutMs(a_timeoutMs)
{
}

std::optional<QByteArray> CKeychainKeyStore::readKey()
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(kKeyName);
    if (!runJob(job, m_timeoutMs) || job.binaryData().size() != kSecretKeySize)
        return std::nullopt;
    return job.binaryData();
}

bool CKeychainKeyStore::writeKey(QByteArray const& a_key)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(kKeyName);
    job.setBinaryData(a_key);
    return runJob(job, m_timeoutMs);
}

QString CKeychainKeyStore::name() const
{
    return QStringLiteral("credential store");
}

CFileKeyStore::CFileKeyStore(QString const& a_path)
    : m_path(a_path)
{
}

std::optional<QByteArray> CFileKeyStore::readKey()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray const key = QByteArray::fromBase64(file.readAll().trimmed());
    if (key.size() != kSecretKeySize) {
        LOG_WARN << L"key file " << m_path << L" is damaged";
        return std::nullopt;
    }
    return key;
}

// QSaveFile writes beside the target and replaces it in commit(), which also reports an earlier
// failed write; on failure an existing key file stays as it was.
bool CFileKeyStore::writeKey(QByteArray const& a_key)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(a_key.toBase64());
    return file.commit();
}

QString CFileKeyStore::name() const
{
    return QStringLiteral("key file ") + m_path;
}

} // namespace NSettings
