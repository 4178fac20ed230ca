#pragma once

#include <QString>
#include <QVariant>

namespace NZylServer {

// An authorisation cookie never reaches a log record: these put "***" in
// place of the value of every "cookie" member.

// In a value of maps and lists, at any depth.
QVariant maskCookies(QVariant const& a_value);
// In JSON text, also when it stands XML-escaped inside a stanza.
QString maskCookies(QString const& a_text);

} // namespace NZylServer
