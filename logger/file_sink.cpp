#include "utf8.h"
#include <weftline/logger/file_sink.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// The log holds every message text. A name another user planted (a link, a
// pipe, a file of theirs) is not written through; a file of ours made
// readable by an older version becomes owner-only again.
int openOwnLog(QString const& a_fileName)
{
    QByteArray const path = QFile::encodeName(a_fileName);
    int const descriptor
        = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kOwnerOnly);
    if (descriptor < 0)
        return -1;
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || ((status.st_mode & 07777) != kOwnerOnly && ::fchmod(descriptor, kOwnerOnly) != 0)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

qtFile_debug_sink::qtFile_debug_sink(QString const& a_fileName)
{
    int const descriptor = openOwnLog(a_fileName);
    if (descriptor >= 0)
        m_file.open(
            descriptor, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
}

qtFile_debug_sink::~qtFile_debug_sink() = default;

void qtFile_debug_sink::write_string(wchar_t const* a_text, std::streamsize a_length)
{
    if (!m_file.isOpen())
        return;
    m_bytes.clear();
    mlog::detail::appendUtf8(m_bytes, a_text, a_length);
    m_file.write(m_bytes.data(), static_cast<qint64>(m_bytes.size()));
}
