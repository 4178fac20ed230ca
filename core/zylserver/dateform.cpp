#include "dateform.h"

namespace NZylServer {

namespace {

// Spelled out: Qt::ISODate would add the offset from UTC.
QString const kFormat = QStringLiteral("yyyyMMdd'T'HH:mm:ss");
QLatin1Char const kDash('-');
// "yyyyMMdd": the shortest text that holds a date.
constexpr int kDateLength = 8;

} // namespace

QString writeDate(QDateTime const& a_value)
{
    if (!a_value.isValid())
        return QLatin1String("");
    return a_value.toLocalTime().toString(kFormat);
}

QDateTime readDate(QString const& a_text)
{
    if (a_text.size() < kDateLength)
        return QDateTime();
    QString iso = a_text;
    iso.insert(6, kDash);
    iso.insert(4, kDash);
    // Without an offset the text is local time; one with an offset is taken
    // as the moment it names.
    return QDateTime::fromString(iso, Qt::ISODate).toLocalTime();
}

} // namespace NZylServer
