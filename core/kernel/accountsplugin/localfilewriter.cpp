#include "localfilewriter.h"

#include <QMutexLocker>
#include <QSaveFile>

namespace NAccountsPlugins {

namespace {

// Far beyond a write of the largest list to a local disk.
constexpr int kFlushLimitMs = 60000;

QString writeFile(QString const& a_path, QByteArray const& a_bytes)
{
    QSaveFile file(a_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(a_bytes) != a_bytes.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

CLocalFileWriter::CLocalFileWriter()
{
    // One thread keeps the writes in their order.
    m_worker.setMaxThreadCount(1);
}

CLocalFileWriter::~CLocalFileWriter()
{
    m_worker.waitForDone(kFlushLimitMs);
}

void CLocalFileWriter::write(QString const& a_path, Bytes a_bytes, Done a_done)
{
    m_worker.start([this, path = a_path, bytes = std::move(a_bytes), done = std::move(a_done)] {
        QString const error = writeFile(path, bytes());
        {
            QMutexLocker const lock(&m_reportsLock);
            m_reports.emplace_back(done, error);
        }
        QMetaObject::invokeMethod(this, &CLocalFileWriter::report, Qt::QueuedConnection);
    });
}

bool CLocalFileWriter::flush()
{
    bool const ended = m_worker.waitForDone(kFlushLimitMs);
    report();
    return ended;
}

void CLocalFileWriter::report()
{
    std::deque<std::pair<Done, QString>> reports;
    {
        QMutexLocker const lock(&m_reportsLock);
        reports.swap(m_reports);
    }
    for (auto const& [done, error] : reports)
        done(error);
}

} // namespace NAccountsPlugins
