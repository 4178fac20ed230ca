#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <utility>

namespace NAccountsPlugins {

// Writes the profile's files on a thread of its own, one after the other in
// the order asked, so that serialising a large list does not stall the GUI
// thread. Each file is replaced only when every byte reached the disk, and
// only its owner may read it. The outcome of each write comes back on the
// owner's thread, in the order of the writes.
class CLocalFileWriter : public QObject
{
    Q_OBJECT
public:
    // Runs on the worker: it may use only what it holds.
    using Bytes = std::function<QByteArray()>;
    // Empty on success, else why the file was not written.
    using Done = std::function<void(QString const& a_error)>;

    CLocalFileWriter();
    // Waits for the writes asked; their outcomes are no longer reported.
    ~CLocalFileWriter() override;

    void write(QString const& a_path, Bytes a_bytes, Done a_done);
    // Waits for the writes asked so far and reports them now; false when
    // they did not end within the limit.
    bool flush();

private:
    void report();

    QMutex m_reportsLock;
    std::deque<std::pair<Done, QString>> m_reports;
    // Last, so that it goes first: a write still running finishes before
    // the reports' queue goes.
    QThreadPool m_worker;
};

} // namespace NAccountsPlugins
