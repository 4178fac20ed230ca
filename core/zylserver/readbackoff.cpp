/*
 * Keeps for each account a count of strikes, a deadline and the settings still unread. strike()
 * sets the next, longer wait, read() deletes the entry and so resets the count, and left() only
 * looks.
 */
#include "readbackoff.h"

#include <weftline/application/time_seam.h>

#include <algorithm>

namespace NZylServer {

bool CReadBackoff::strike(QString const& a_account, QStringList const& a_reading)
{
    Entry& entry = m_entries[a_account];
    for (QString const& setting : a_reading) {
        if (!entry.unread.contains(setting))
            entry.unread.append(setting);
    }
    std::chrono::milliseconds wait = kFirstWait;
    // Earlier strikes of 0, 1 and 2 give 1, 2 and 4 minutes; from 6 on it is 64, where the
    // doubling stops.
    for (int i = 0; i < entry.strikes && wait < kLongestWait; ++i)
        wait *= 2;
    ++entry.strikes;
    entry.until
        = QDeadlineTimer(timeSeam::scaled(std::min<std::chrono::milliseconds>(wait, kLongestWait)), Qt::PreciseTimer);
    return entry.strikes == 1;
}

void CReadBackoff::read(QString const& a_account, QString const& a_setting)
{
    auto const found = m_entries.find(a_account);
    // An empty list means no strike named a setting, so whichever is read ends the waits.
    if (found != m_entries.end() && (found->unread.isEmpty() || found->unread.contains(a_setting)))
        m_entries.erase(found);
}

std::chrono::milliseconds CReadBackoff::left(QString const& a_account) const
{
    auto const found = m_entries.constFind(a_account);
    // An expired entry stays, so the next strike goes on doubling.
    if (found == m_entries.constEnd() || found->until.hasExpired())
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(found->until.remainingTime());
}

} // namespace NZylServer
