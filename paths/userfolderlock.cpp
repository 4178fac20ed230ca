#include <zyl/paths/userfolderlock.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace paths {

namespace {

char const kLockName[] = "/running.lock";

} // namespace

CUserFolderLock::CUserFolderLock(QString const& a_folder)
    : m_path(a_folder + QLatin1String(kLockName))
{
}

CUserFolderLock::~CUserFolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// flock, not fcntl: a record lock would go with any close of the file by
// this process, and QLockFile's stale check trusts a process id that a new
// process may have taken since.
CUserFolderLock::Take CUserFolderLock::tryTake()
{
    if (m_descriptor >= 0)
        return Take::Taken;
    // The first run of a user makes the folder.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    int const descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        m_error = qt_error_string(errno);
        return Take::Failed;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        m_descriptor = descriptor;
        return Take::Taken;
    }
    int const error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK)
        return Take::HeldElsewhere;
    m_error = qt_error_string(error);
    return Take::Failed;
}

} // namespace paths
