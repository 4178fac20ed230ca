/*
 * Writes files on worker threads and reports the results in the thread the writer lives in.
 * write() numbers each request and starts it, or queues it behind a running write of the same
 * path; run() stores the outcome, starts the next one for that path and posts report(). report()
 * calls the callbacks in the order the writes were asked for. m_lock guards m_waiting and m_ended,
 * which the workers share; the other state is used without it and belongs to the writer's own
 * thread.
 */
#include "localfilewriter.h"

#include <weftline/notification/notification_event.h>

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>
#include <optional>
#include <vector>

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
    // QSaveFile fills a temporary file and replaces the target at commit, so after a failure the
    // earlier file is still whole.
    QSaveFile file(a_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Without a commit the temporary file goes with the object.
    if (!a_content(file) || !file.commit())
        return file.errorString();
    return QString();
}

} // namespace

CLocalFileWriter::CLocalFileWriter()
{
    // The list's file and a property file at once.
    m_worker.setMaxThreadCount(2);
}

CLocalFileWriter::~CLocalFileWriter()
{
    // Waits for running and queued writes but calls no callbacks: Qt drops calls still posted to a
    // destroyed object.
    m_worker.waitForDone(kFlushLimitMs);
}

void CLocalFileWriter::write(QString const& a_path, Content a_content, Done a_done)
{
    Write write { m_asked++, a_path, std::move(a_content), std::move(a_done) };
    {
        QMutexLocker const lock(&m_lock);
        // An entry means a write of this path is under way, even when its queue is empty. Two
        // writes of one path therefore never overlap, and the last one asked for is the last one
        // written.
        auto const running = m_waiting.find(a_path);
        if (running != m_waiting.end()) {
            running->push_back(std::move(write));
            return;
        }
        m_waiting.insert(a_path, {});
    }
    start(std::move(write));
}

void CLocalFileWriter::start(Write a_write)
{
    m_worker.start([this, write = std::move(a_write)] { run(write); });
}

void CLocalFileWriter::run(Write const& a_write)
{
    QString const error = writeFile(a_write.path, a_write.content);
    std::optional<Write> next;
    {
        QMutexLocker const lock(&m_lock);
        m_ended.emplace(a_write.number, Report { a_write.path, a_write.done, error });
        auto const waiting = m_waiting.find(a_write.path);
        if (waiting->empty()) {
            m_waiting.erase(waiting);
        } else {
            next = std::move(waiting->front());
            waiting->pop_front();
        }
    }
    // Started before this task ends, so that waitForDone() never sees an idle pool between two
    // writes of a path.
    if (next)
        start(std::move(*next));
    QMetaObject::invokeMethod(this, &CLocalFileWriter::report, Qt::QueuedConnection);
}

void CLocalFileWriter::afterWrites(std::function<void()> a_then)
{
    // Writes asked for so far have the numbers below m_asked: after writes 0, 1 and 2 the callback
    // waits until three are reported. The posted report() covers the case that none is
    // outstanding.
    m_afterWrites.emplace_back(m_asked, std::move(a_then));
    QMetaObject::invokeMethod(this, &CLocalFileWriter::report, Qt::QueuedConnection);
}

bool CLocalFileWriter::flush()
{
    bool const ended = m_worker.waitForDone(kFlushLimitMs);
    // Called directly, so the callbacks of ended writes run before flush() returns; those given to
    // afterWrites() are still only posted.
    report();
    return ended;
}

void CLocalFileWriter::report()
{
    std::vector<Report> reports;
    quint64 reported = 0;
    {
        QMutexLocker const lock(&m_lock);
        // Stops at the first gap in the numbers. If write 1 ends before write 0, it stays in
        // m_ended until 0 has ended, and then both are reported.
        for (auto next = m_ended.begin(); next != m_ended.end() && next->first == m_reported; ++m_reported) {
            reports.push_back(std::move(next->second));
            next = m_ended.erase(next);
        }
        reported = m_reported;
    }
    // Outside the lock, because a callback may call write(), which takes the same lock.
    for (Report const& report : reports) {
        report.done(report.error);
        tellUser(report.path, report.error);
    }
    // Each in a turn of its own, as a callback may end the writer's owner.
    while (!m_afterWrites.empty() && m_afterWrites.front().first <= reported) {
        QMetaObject::invokeMethod(this, std::move(m_afterWrites.front().second), Qt::QueuedConnection);
        m_afterWrites.pop_front();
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
    // Looked up before the insertion, or the error would find itself. If two paths fail with the
    // same text, the user is told once, and told of the recovery only when both have been written
    // again.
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
