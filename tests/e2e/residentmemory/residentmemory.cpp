#include "residentmemory.h"

#include <QByteArray>
#include <QFile>

namespace {

// The figure of the line "<field>: <n> kB" of a file of /proc.
long kbIn(QString const& a_file, QByteArray const& a_field)
{
    QFile file(a_file);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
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

long proportionalKb()
{
    return kbIn(QStringLiteral("/proc/self/smaps_rollup"), "Pss");
}

long proportionalKbOf(qint64 a_pid)
{
    return kbIn(procFile(a_pid, "smaps_rollup"), "Pss");
}
