#pragma once

#include <weftline/sequence/exception.h>

#include <QPair>
#include <QString>
#include <QVariant>

// One named setting text of the Zyl account, with its version.
namespace NZylServer::NSettings {

namespace NGet {
extern QString const method;
QVariant param(QString const& a_name);
// (version, value)
QPair<int, QString> parse(QVariant const& a_answer);
// 2002 (no such setting) becomes SettingNotFoundError.
[[noreturn]] QPair<int, QString> catchFailed(sequence::exception const& a_error);
} // namespace NGet

namespace NPost {
extern QString const method;
// {"name", "value", "version"}; the value is a QString, or its UTF-8 as a
// QByteArray.
QVariant param(QString const& a_name, int a_version, QVariant const& a_value);
// The new version.
int parse(QVariant const& a_answer);
// 2001 (not the current version) becomes WrongSettingVersionError.
[[noreturn]] int catchFailed(sequence::exception const& a_error);
} // namespace NPost

} // namespace NZylServer::NSettings
