#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>

namespace NZylServer {

// How long a Zyl account's next connection waits after the service's
// answers ended its streams by passing the reader's bound: a copy too large
// to read is as large on the next attempt, so the attempts come further
// apart (kFirstWait after the first end, twice as long after each next, at
// most kLongestWait) until the account's service copy is read again.
class CReadBackoff
{
public:
    static constexpr std::chrono::minutes kFirstWait { 1 };
    static constexpr std::chrono::minutes kLongestWait { 64 };

    // A stream of the account ended so while these settings were being
    // read; true for the first end since the account's copy was last read.
    bool strike(QString const& a_account, QStringList const& a_reading);
    // A setting of the account read whole: the waits end once it is one
    // whose reading a bound ended, not for any other setting read between.
    void read(QString const& a_account, QString const& a_setting);
    // What is left of the account's wait; scaled by the time seam.
    std::chrono::milliseconds left(QString const& a_account) const;

private:
    struct Entry
    {
        int strikes = 0;
        QDeadlineTimer until;
        QStringList unread;
    };

    QHash<QString, Entry> m_entries;
};

} // namespace NZylServer
