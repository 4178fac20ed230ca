#pragma once

#include <QString>

namespace paths {

// A kernel lock (flock) on a file in the per-user folder, held while the
// object lives: one running program works with the profiles there. The
// kernel frees it however the process ends, kill -9 included, so no stale
// lock outlives its holder; the programs the process starts do not inherit it.
class CUserFolderLock
{
public:
    enum class Take
    {
        Taken,
        HeldElsewhere,
        Failed
    };

    explicit CUserFolderLock(QString const& a_folder);
    ~CUserFolderLock();
    CUserFolderLock(CUserFolderLock const&) = delete;
    CUserFolderLock& operator=(CUserFolderLock const&) = delete;

    // Does not wait; once taken, stays taken.
    Take tryTake();
    QString path() const { return m_path; }
    // Why the last try failed.
    QString errorText() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_descriptor = -1;
};

} // namespace paths
