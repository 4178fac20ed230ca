/*
 * Reads a whole file as text, giving an empty string also when the file exists but cannot be
 * opened.
 */
#include "templatefile.h"

#include <QFile>

QString readTemplateFile(QString const& a_path)
{
    QFile file(a_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    int const zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}
