/*
 * Answers where the program's files lie: lookups take a talker, a name or a status number, or
 * nothing for a whole folder, and give back paths as strings. It builds on CPathResolver, which
 * derives the installation folders from the executable's place. The lookups are const and share
 * one avatar cache, the only member they may change.
 */
#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>
#include <weftline/reference/weak.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/paths/pathresolver.h>

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>

class IZylApplication;

// The folder layout of the program: shared data under the installation
// prefix, per-user files under ~/.ZYL, and the avatar rules.
class CImagePathResolver : public CPathResolver,
                           public virtual IImagePathResolver,
                           public virtual NReference::CRefCounter
{
    // Gives the class a static tr() with its own name as translation context, without needing
    // Q_OBJECT.
    Q_DECLARE_TR_FUNCTIONS(CImagePathResolver)

public:
    // The application is kept only through a weak link, so the caller's Ptr must not be counted on
    // to live on in here.
    explicit CImagePathResolver(Ptr<IZylApplication> const& a_application);
    // An executable folder given in place of the running one's.
    CImagePathResolver(Ptr<IZylApplication> const& a_application, QString const& a_applicationDir);
    ~CImagePathResolver() override;

    QString sharedPath() const;
    QString libexecPath() const;

    QString avatarPath(Ptr<ITalker> const& a_talker) const override;
    QString defaultAvatar() const override;
    QString avatar(QString const& a_name, bool a_checked) const override;
    void resetAvatar(QString const& a_name) const override;
    QString statusIconPath(int a_status) const override;
    QString guiPixmapPath(QString const& a_name) const override;
    QString guiPixmapPath() const override;
    QString smilesPath() const override;
    QString zylAvatarsPath() const override;
    QString soundsPath() const override;
    QString messageThemes() const override;
    QString fileStorePath() const override;
    QString certificatesPath() const override;
    QString protocolPluginPath() const override;
    QString zylAvatarsCollectionPath() const override;
    QString writablePath() const override;
    QStringList translations() const override;

private:
    Ptr<IZylApplication> application() const;
    // The log record that lists the folders.
    std::wstring pathsRecord() const;

    // Mutable so that const methods can change it; QHash does no locking, so calls that may write
    // it must not overlap between threads.
    mutable QHash<QString, QString> m_avatarCache;
    weak_link<IZylApplication> m_application;
    QString m_appPrefix;
    QString m_writablePath;
    QString m_sharedPath;
    QStringList m_translations;
};
