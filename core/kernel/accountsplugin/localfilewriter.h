#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <map>
#include <utility>

class QIODevice;

namespace NAccountsPlugins {

// Writes the profile's files on threads of their own, so that serialising a
// large list does not stall the GUI thread: each file's writes one after the
// other in the order asked, two files at once, so that the small property
// files are not held behind the list's. Each file is replaced only when
// every byte reached the disk, and only its owner may read it. The outcome
// of each write comes back on the owner's thread, in the order of the
// writes. The user is told why when the profile cannot be saved, and told
// again only when it is saved again or fails for another reason.
class CLocalFileWriter : public QObject
{
    Q_OBJECT
public:
    // Runs on a worker: it may use only what it holds. Writes the file's
    // text into it; false when the file refused part of it.
    using Content = std::function<bool(QIODevice& a_file)>;
    // Empty on success, else why the file was not written.
    using Done = std::function<void(QString const& a_error)>;

    CLocalFileWriter();
    // Waits for the writes asked; their outcomes are no longer reported.
    ~CLocalFileWriter() override;

    void write(QString const& a_path, Content a_content, Done a_done);
    // a_then runs on the owner's thread once the writes asked so far have
    // ended and been reported; never if the writer goes first.
    void afterWrites(std::function<void()> a_then);
    // Waits for the writes asked so far and reports them now; false when
    // they did not end within the limit.
    bool flush();

private:
    struct Write
    {
        quint64 number = 0;
        QString path;
        Content content;
        Done done;
    };
    struct Report
    {
        QString path;
        Done done;
        QString error;
    };

    void start(Write a_write);
    // On a worker.
    void run(Write const& a_write);
    void report();
    void tellUser(QString const& a_path, QString const& a_error);

    // The owner's: the writes asked, and the callbacks waiting for those
    // asked before them.
    quint64 m_asked = 0;
    std::deque<std::pair<quint64, std::function<void()>>> m_afterWrites;
    QMutex m_lock;
    // Under the lock: the writes reported so far, the ended ones not yet
    // reported, by number, and for each file being written the writes of
    // it asked meanwhile.
    quint64 m_reported = 0;
    std::map<quint64, Report> m_ended;
    QHash<QString, std::deque<Write>> m_waiting;
    // The files whose last write failed, with why.
    QHash<QString, QString> m_failing;
    // Last, so that it goes first: a write still running finishes before
    // the rest goes.
    QThreadPool m_worker;
};

} // namespace NAccountsPlugins
