#include "residentmemory.h"

#include <QByteArray>
#include <QFile>

namespace {

long residentKbIn(QString const& a_status)
{
    QFile status(a_status);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

long residentKb()
{
    return residentKbIn(QStringLiteral("/proc/self/status"));
}

long residentKbOf(qint64 a_pid)
{
    return residentKbIn(QStringLiteral("/proc/%1/status").arg(a_pid));
}
