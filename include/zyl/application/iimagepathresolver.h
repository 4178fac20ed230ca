/*
 * Abstract lookup that answers with path strings where images, sounds, themes, certificates and
 * plug-ins lie. It is reference counted, so holders keep it through Ptr, and
 * IZylApplication::imagePathResolver() hands it out to the rest of the program.
 */
#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>

#include <QString>
#include <QStringList>

class ITalker;

// The folders and files of images, sounds, themes and plug-ins.
class IImagePathResolver : public virtual NReference::IRefCounter
{
public:
    virtual QString avatarPath(Ptr<ITalker> const& a_talker) const = 0;
    virtual QString defaultAvatar() const = 0;
    virtual QString avatar(QString const& a_name, bool a_checked) const = 0;
    // Const because the application gives out only a pointer to const; an implementation that
    // changes its own members here needs them mutable.
    virtual void resetAvatar(QString const& a_name) const = 0;
    virtual QString statusIconPath(int a_status) const = 0;
    virtual QString guiPixmapPath(QString const& a_name) const = 0;
    virtual QString guiPixmapPath() const = 0;
    virtual QString smilesPath() const = 0;
    virtual QString zylAvatarsPath() const = 0;
    virtual QString soundsPath() const = 0;
    virtual QString messageThemes() const = 0;
    virtual QString fileStorePath() const = 0;
    virtual QString certificatesPath() const = 0;
    virtual QString protocolPluginPath() const = 0;
    virtual QString zylAvatarsCollectionPath() const = 0;
    virtual QString writablePath() const = 0;
    virtual QStringList translations() const = 0;
};
