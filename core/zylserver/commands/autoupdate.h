#pragma once

#include <zyl/izylserverconnection.h>

#include <QSet>
#include <QString>
#include <QVariant>

// The update query: the client's platform and version and its files.
namespace NZylServer::NAutoupdate {

extern QString const method;
// {"client_version": {"platform", "version"}, "files": [{"md5", "path"}…]};
// a platform code outside 1 to 5 fails the assertion "no case assert".
QVariant param(zyl::ClientVersion const& a_version, QSet<zyl::FileInfo> const& a_files);
// The whole answer as the settings files' typed-value XML, under the
// document type "script".
QString parse(QVariant const& a_answer);

} // namespace NZylServer::NAutoupdate
