#include "profilereadahead.h"

#include "steppedfileread.h"

#include <weftline/logger/log.h>
#include <weftline/serialize/xml.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <utility>
#include <vector>

namespace NAccountsPlugins {

namespace {

qint64 nanoseconds(timespec const& a_time)
{
    return qint64(a_time.tv_sec) * 1000000000 + a_time.tv_nsec;
}

// What a file was when its read began: a later write changes one of them.
// A write that puts the old modification time back (a copy keeping its
// times) still moves the time of the inode's change, which no program
// sets; a file renamed over it, as the writer of a profile's files does,
// has another inode even within one tick of the file system's clock.
struct FileStamp
{
    qint64 size = -1;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 changed = 0;

    static FileStamp of(QString const& a_path)
    {
        struct stat info;
        if (::stat(QFile::encodeName(a_path).constData(), &info) != 0)
            return FileStamp();
        return FileStamp { qint64(info.st_size), quint64(info.st_dev), quint64(info.st_ino), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim) };
    }

    bool operator==(FileStamp const& a_other) const
    {
        return std::tie(size, device, inode, modified, changed)
            == std::tie(a_other.size, a_other.device, a_other.inode, a_other.modified, a_other.changed);
    }
};

// What the stream reader refuses and the DOM parser takes (a control
// character our writer keeps as it is) read as the login's own read does;
// null when the DOM parser refuses it too, or for another root.
NSerialize::CNodePtr parsedTree(QFile& a_file, QString const& a_rootTag)
{
    QDomDocument document;
    if (!a_file.seek(0) || !NSerialize::setTreeContent(document, a_file.readAll()))
        return nullptr;
    if (!a_rootTag.isEmpty() && document.documentElement().tagName() != a_rootTag)
        return nullptr;
    return NSerialize::fromXml(document);
}

struct ReadFile
{
    CProfileReadAhead::File file;
    FileStamp stamp;
    NSerialize::CNodePtr tree;
    // A load asked for it, and built on what the file was then.
    bool asked = false;
};

} // namespace

struct CProfileReadAhead::State
{
    // The worker's until done, the GUI thread's after.
    std::vector<ReadFile> files;
    std::atomic<bool> dropped { false };
    std::atomic<bool> done { false };
    std::atomic<bool> freed { false };
    // The worker's until done.
    bool whole = true;
    // The GUI thread's alone.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;

    void read()
    {
        for (ReadFile& entry : files) {
            if (dropped)
                return;
            entry.stamp = FileStamp::of(entry.file.path);
            QFile file(entry.file.path);
            if (entry.stamp.size < 0)
                continue;
            if (!file.open(QIODevice::ReadOnly)) {
                whole = false;
                continue;
            }
            CSteppedFileRead read(file, entry.file.rootTag);
            while (!read.step()) {
                if (dropped)
                    return;
            }
            entry.tree = read.tree();
            if (!entry.tree && read.damage().isEmpty())
                entry.tree = parsedTree(file, entry.file.rootTag);
            whole = whole && entry.tree;
        }
    }

    // Once, whoever sees the drop last.
    static void freeOnWorker(std::shared_ptr<State> const& a_state)
    {
        if (!a_state->freed.exchange(true))
            QThreadPool::globalInstance()->start([a_state] { a_state->files.clear(); });
    }

    void tellDone()
    {
        for (auto& waiter : std::exchange(waiting, {}))
            if (waiter.first)
                waiter.second();
    }
};

CProfileReadAhead::CProfileReadAhead(QString const& a_profile, QVector<File> const& a_files)
    : m_profile(a_profile)
    , m_state(std::make_shared<State>())
{
    for (File const& file : a_files)
        m_state->files.push_back({ file, {}, {} });
    std::shared_ptr<State> const state = m_state;
    QThreadPool::globalInstance()->start([state] {
        state->read();
        if (state->dropped) {
            if (!state->freed.exchange(true))
                state->files.clear();
            return;
        }
        state->done = true;
        QCoreApplication* const application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [state] {
                if (state->dropped)
                    State::freeOnWorker(state);
                else
                    state->tellDone();
            },
            Qt::QueuedConnection);
    });
    LOG_INFO << L"the profile's files are read ahead: " << a_profile.toStdWString();
}

CProfileReadAhead::~CProfileReadAhead()
{
    m_state->waiting.clear();
    m_state->dropped = true;
    // A large list's trees take a long turn to free.
    if (m_state->done)
        State::freeOnWorker(m_state);
}

bool CProfileReadAhead::isDone() const
{
    return m_state->done;
}

void CProfileReadAhead::whenDone(QObject* a_context, std::function<void()> a_done)
{
    m_state->waiting.emplace_back(a_context, std::move(a_done));
}

bool CProfileReadAhead::isReadWhole() const
{
    return m_state->done && m_state->whole;
}

bool CProfileReadAhead::isStillAsRead() const
{
    return m_state->done && std::all_of(m_state->files.begin(), m_state->files.end(), [](ReadFile const& a_entry) {
        return !a_entry.asked || FileStamp::of(a_entry.file.path) == a_entry.stamp;
    });
}

NSerialize::CNodePtr CProfileReadAhead::take(QString const& a_path)
{
    if (!m_state->done)
        return {};
    for (ReadFile& entry : m_state->files) {
        if (entry.file.path != a_path)
            continue;
        entry.asked = true;
        if (!entry.tree || !(FileStamp::of(a_path) == entry.stamp)) {
            LOG_INFO << L"the file read ahead is read again: " << a_path.toStdWString();
            return {};
        }
        return std::move(entry.tree);
    }
    return {};
}

} // namespace NAccountsPlugins
