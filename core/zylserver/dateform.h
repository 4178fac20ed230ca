#pragma once

#include <QDateTime>
#include <QString>

// The service's form of a date and time: local time, the ISO 8601 text
// without its dashes ("20090315T12:34:56").
namespace NZylServer {

// An invalid date-time is the empty text.
QString writeDate(QDateTime const& a_value);
// A text that does not parse gives an invalid date-time.
QDateTime readDate(QString const& a_text);

} // namespace NZylServer
