#pragma once

#include <QDir>
#include <QString>

// The installation folders, derived from where the running executable lies
// (the prefix is the parent of its folder) and from the application name.
class CPathResolver
{
public:
    CPathResolver();
    // An executable folder given in place of the running one's.
    explicit CPathResolver(QString const& a_applicationDir);

    QString rootPath() const;
    QString programName() const;
    QString homePath() const;
    QString libPath() const;
    // The plug-in folder of the program under that application name, before
    // the name is set.
    QString libPathOf(QString const& a_applicationName) const;
    QString sharePath() const;
    QString appPath() const;
    // There is no temporary folder: reports the failed check, answers empty.
    QString tmpPath() const;

protected:
    // The parent of the executable folder; the folder itself at the root.
    static QDir prefixDir(QString const& a_applicationDir);
    static QString withSeparator(QString const& a_path);

private:
    QString m_rootPath;
};
