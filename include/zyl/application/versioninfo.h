#pragma once

#include <QString>

// The program's version and the information files written beside it.
namespace NApplicationInfo {

extern char const kVersionText[];
extern char const kRequiredQtVersion[];

// "major.minor.patch" as major * 65536 + minor * 256 + patch; a missing or
// non-numeric field counts as 0.
int versionNumber(QString const& a_version);
bool isQtVersionSufficient(
    QString const& a_runtime, QString const& a_required = QString::fromLatin1(kRequiredQtVersion));

// "VERSION.info" in the folder: the version text alone, no line break.
void outVersion(QString const& a_folder);

// "CONFIGURATION.info" in the executable's folder.
void outConfiguration(QString const& a_applicationDir, bool a_sslSupported);

} // namespace NApplicationInfo
