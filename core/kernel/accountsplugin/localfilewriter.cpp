/*
 * Runs file writes on a one-thread pool and hands each outcome back to the thread the writer lives
 * in. A write passes from write() to the worker, which saves the file, queues a Report and posts
 * report(); that calls the caller's Done first and then lets tellUser() decide whether to notify.
 * The lock guards m_reports alone: m_failing is touched only below report(), so flush(), which
 * calls it directly, belongs on the owner's thread.
 */
#include "localfilewriter.h"

#include <weftline/notification/notification_event.h>

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>

namespace NAccountsPlugins {

namespace {

// Far beyond a write of the largest list to a local disk.
constexpr int kFlushLimitMs = 60000;

QString translated(char const* a_text)
{
    return QCoreApplication::translate("NAccountsPlugins::CLocalFileWriter", a_text);
}

QString writeFile(QString const& a_path, CLocalFileWriter::Content const& a_content)
{
    QSaveFile file(a_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Set before the content goes in, so the text does not sit meanwhile in a file open to other
    // users.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Without a commit the temporary file goes with the object.
    if (!a_content(file) || !file.commit())
        return file.errorString();
    // The null string means success: tellUser() tests isNull(), not isEmpty().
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

void CLocalFileWriter::write(QString const& a_path, Content a_content, Done a_done)
{
    m_worker.start([this, path = a_path, content = std::move(a_content), done = std::move(a_done)] {
        QString const error = writeFile(path, content);
        {
            QMutexLocker const lock(&m_reportsLock);
            m_reports.push_back({ path, done, error });
        }
        QMetaObject::invokeMethod(this, &CLocalFileWriter::report, Qt::QueuedConnection);
    });
}

void CLocalFileWriter::afterWrites(std::function<void()> a_then)
{
    // The one thread reaches it after the writes before it, whose reports
    // are queued ahead of it.
    m_worker.start([this, then = std::move(a_then)] { QMetaObject::invokeMethod(this, then, Qt::QueuedConnection); });
}

bool CLocalFileWriter::flush()
{
    // After a timeout, a write still running is reported later through its own queued call.
    bool const ended = m_worker.waitForDone(kFlushLimitMs);
    report();
    return ended;
}

void CLocalFileWriter::report()
{
    // Swapped out so that no callback runs under the lock: a Done that calls flush() would
    // otherwise deadlock here. A queued call that comes after flush() took the reports finds the
    // queue empty and does nothing.
    std::deque<Report> reports;
    {
        QMutexLocker const lock(&m_reportsLock);
        reports.swap(m_reports);
    }
    for (Report const& report : reports) {
        report.done(report.error);
        tellUser(report.path, report.error);
    }
}

void CLocalFileWriter::tellUser(QString const& a_path, QString const& a_error)
{
    bool const wasFailing = !m_failing.isEmpty();
    if (a_error.isNull()) {
        m_failing.remove(a_path);
        if (wasFailing && m_failing.isEmpty())
            notification::post(translated("Профиль снова сохраняется."), translated("Сохранение профиля"));
        return;
    }
    // Looked up before the insert, or the error would find itself. If two files fail with the same
    // text, the user gets one message, and the message of recovery waits until both are written.
    bool const told = std::find(m_failing.cbegin(), m_failing.cend(), a_error) != m_failing.cend();
    m_failing.insert(a_path, a_error);
    if (told)
        return;
    notification::post(translated("Не удалось сохранить профиль: %1 (%2). Изменения будут записаны при следующем "
                                  "сохранении.")
                           .arg(a_error, QDir::toNativeSeparators(a_path)),
        translated("Ошибка"));
}

} // namespace NAccountsPlugins
