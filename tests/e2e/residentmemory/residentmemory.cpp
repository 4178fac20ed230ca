/*
 * Reads the memory figures that the kernel publishes as text under /proc and, on glibc, the
 * allocator's own counters. The plain figures share one line parser and differ in the file and
 * field they name, while the figure without certain mapped files walks the mapping list and
 * subtracts from two of them. Nothing is cached, and the reads within one call follow one another,
 * so they are no single snapshot.
 */
#include "residentmemory.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The figure of the line "<field>: <n> kB" of a file of /proc.
long kbIn(QString const& a_file, QByteArray const& a_field)
{
    QFile file(a_file);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The colon ends the name, so "Pss" does not match a line such as "Pss_Anon:".
    QByteArray const start = a_field + ':';
    for (QByteArray const& line : file.readAll().split('\n'))
        if (line.startsWith(start))
            return line.mid(start.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString procFile(qint64 a_pid, char const* a_name)
{
    return QStringLiteral("/proc/%1/%2").arg(a_pid).arg(QLatin1String(a_name));
}

} // namespace

long residentKb()
{
    return kbIn(QStringLiteral("/proc/self/status"), "VmRSS");
}

long residentKbOf(qint64 a_pid)
{
    return kbIn(procFile(a_pid, "status"), "VmRSS");
}

long peakResidentKb()
{
    return kbIn(QStringLiteral("/proc/self/status"), "VmHWM");
}

long fileBackedKb()
{
    return kbIn(QStringLiteral("/proc/self/status"), "RssFile");
}

long proportionalKb()
{
    return kbIn(QStringLiteral("/proc/self/smaps_rollup"), "Pss");
}

long proportionalKbOf(qint64 a_pid)
{
    return kbIn(procFile(a_pid, "smaps_rollup"), "Pss");
}

MemoryWithout memoryWithout(QStringList const& a_fileNamePrefixes)
{
    MemoryWithout memory;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    long const resident = residentKb();
    long const proportional = proportionalKb();
    if (resident < 0 || proportional < 0 || !smaps.open(QIODevice::ReadOnly))
        return memory;
    long residentLeft = 0;
    long proportionalLeft = 0;
    // Set by a mapping's header and in force for the figures under it, until the next header.
    bool left = false;
    for (QByteArray const& line : smaps.readAll().split('\n')) {
        QList<QByteArray> const fields = line.simplified().split(' ');
        // A mapping's header: its address range first, its file last.
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            // Words 0 to 4 are range, permissions, offset, device and inode; the rest is joined
            // again, as a path may hold spaces. "/usr/lib/libfoo.so.5" gives "libfoo.so.5"; an
            // anonymous mapping gives an empty name and stays counted.
            QString const file = QString::fromLocal8Bit(fields.mid(5).join(' ')).section(QLatin1Char('/'), -1);
            left = !file.isEmpty()
                && std::any_of(a_fileNamePrefixes.begin(), a_fileNamePrefixes.end(),
                    [&file](QString const& a_prefix) { return file.startsWith(a_prefix); });
        } else if (left && fields.size() >= 2 && fields[0] == "Rss:") {
            residentLeft += fields[1].toLong();
        } else if (left && fields.size() >= 2 && fields[0] == "Pss:") {
            proportionalLeft += fields[1].toLong();
        }
    }
    memory.residentKb = resident - residentLeft;
    memory.proportionalKb = proportional - proportionalLeft;
    return memory;
}

HeapUse heapUse()
{
    HeapUse heap;
#if defined(__GLIBC__)
    struct mallinfo2 const info = mallinfo2();
    heap.inUseKb = long((info.uordblks + info.hblkhd) / 1024);
    heap.freeKb = long(info.fordblks / 1024);
#endif
    return heap;
}
