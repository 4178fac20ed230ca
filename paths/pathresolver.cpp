/*
 * Derives the installation's folders from the one that holds the executable: its parent is the
 * root, with bin, lib and share below it. The root is fixed at construction, while the program
 * name is read from QCoreApplication on each call, so the name must be set before libPath() or
 * sharePath() is used.
 */
#include <zyl/paths/pathresolver.h>

#include <QCoreApplication>
#include <QDebug>

CPathResolver::CPathResolver()
    : CPathResolver(QCoreApplication::applicationDirPath())
{
}

CPathResolver::CPathResolver(QString const& a_applicationDir)
    : m_rootPath(withSeparator(QDir::toNativeSeparators(prefixDir(a_applicationDir).absolutePath())))
{
}

QDir CPathResolver::prefixDir(QString const& a_applicationDir)
{
    // For /opt/app/bin this gives /opt/app.
    QDir result(a_applicationDir);
    result.cdUp();
    return result;
}

QString CPathResolver::withSeparator(QString const& a_path)
{
    // Adds a separator only where none is present, so the root folder "/" does not become "//".
    return a_path.endsWith(QDir::separator()) ? a_path : a_path + QDir::separator();
}

QString CPathResolver::rootPath() const
{
    return QDir::toNativeSeparators(m_rootPath);
}

QString CPathResolver::programName() const
{
    return QCoreApplication::applicationName().toLower();
}

QString CPathResolver::homePath() const
{
    return withSeparator(QDir::toNativeSeparators(QDir::homePath()));
}

QString CPathResolver::libPath() const
{
    return libPathOf(QCoreApplication::applicationName());
}

QString CPathResolver::libPathOf(QString const& a_applicationName) const
{
    // With the root /usr/ and the name "Zyl" this gives /usr/lib/zyl/; the name is lowered here,
    // so callers may pass any letter case.
    return QDir::toNativeSeparators(
        rootPath() + QStringLiteral("lib/") + a_applicationName.toLower() + QLatin1Char('/'));
}

QString CPathResolver::sharePath() const
{
    return QDir::toNativeSeparators(rootPath() + QStringLiteral("share/") + programName() + QLatin1Char('/'));
}

QString CPathResolver::appPath() const
{
    return QDir::toNativeSeparators(rootPath() + QStringLiteral("bin/"));
}

QString CPathResolver::tmpPath() const
{
    qDebug() << "DEBUG_BREAK("
             << "false"
             << ") in" << __FILE__ << ", " << __LINE__;
    return QString();
}
