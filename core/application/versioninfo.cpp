/*
 * Holds the program's version, compares Qt versions and writes two small information files. Both
 * files are replaced whole at each call, and one that cannot be opened is left out without a
 * report.
 */
#include <zyl/application/versioninfo.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>

namespace NApplicationInfo {

char const kVersionText[] = "1.0.4.3";
char const kRequiredQtVersion[] = "4.4.3";

// Packs the first three fields as base-256 digits: "4.4.3" gives (4 * 256 + 4) * 256 + 3 = 263171.
// A missing or non-numeric field counts as 0 and a fourth is ignored. The order of versions holds
// as long as the fields stay below 256.
int versionNumber(QString const& a_version)
{
    QStringList const fields = a_version.split(QLatin1Char('.'));
    int number = 0;
    for (int index = 0; index < 3; ++index)
        number = number * 256 + (index < fields.size() ? fields.at(index).toInt() : 0);
    return number;
}

bool isQtVersionSufficient(QString const& a_runtime, QString const& a_required)
{
    return versionNumber(a_runtime) >= versionNumber(a_required);
}

void outVersion(QString const& a_folder)
{
    // Opening creates the file but not its folder, which has to exist already.
    QFile file(QDir::toNativeSeparators(a_folder + QLatin1String("/VERSION.info")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray(kVersionText));
}

void outConfiguration(QString const& a_applicationDir, bool a_sslSupported)
{
    QFile file(QDir::toNativeSeparators(a_applicationDir + QLatin1String("/CONFIGURATION.info")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QObject::tr("AppPath=%1\n").arg(a_applicationDir).toUtf8());
    file.write(
        QObject::tr("SSL=%1\n").arg(a_sslSupported ? QLatin1String("enabled") : QLatin1String("disabled")).toUtf8());
}

} // namespace NApplicationInfo
