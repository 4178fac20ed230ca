#pragma once

#include "support/fakes/fake_application.h"
#include "support/fakes/fake_kernel.h"
#include "support/fakes/recording_gui_core.h"
#include <weftline/reference/weak.h>
#include <zyl/application/iimagerepository.h>

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// Folders under one temporary folder: "images/" with "zyl.png" and the
// default avatar, "avatars/" with the pictures the test writes. An avatar
// name that names no readable picture gives the default avatar.
class CInfoPaths : public CNullImagePathResolver
{
public:
    explicit CInfoPaths(QString a_root);

    QString guiPixmapPath(QString const& a_name) const override;
    QString defaultAvatar() const override;
    QString avatar(QString const& a_name, bool a_checked) const override;
    // Writes a picture of the colour under the name.
    void writeAvatar(QString const& a_name, QColor const& a_colour) const;

private:
    QString m_root;
};

// A kernel core with the test folders and a real pixmap cache.
class CInfoCore : public CFakeZylCore
{
public:
    using CFakeZylCore::CFakeZylCore;

    Ptr<IImageRepository> imageRepository() override { return images; }
    Ptr<IImagePathResolver const> imagePathResolver() const override { return paths; }

    Ptr<IImageRepository> images;
    Ptr<CInfoPaths> paths;
};

// The card every scripted person answers.
struct InfoCard
{
    QString caption;
    QString nick;
    QString firstName;
    QString secondName;
    int sex = 0;
    QString email;
    QStringList emails;
    QString avatar;
};

// A protocol contact with a card, a uin and a protocol icon.
class CInfoContact : public CNullContact
{
public:
    CInfoContact(Ptr<IZylCore> a_core, QString a_uin, InfoCard a_card);

    QString caption() const override { return card.caption; }
    QString nickName() const override { return card.nick; }
    QString firstName() const override { return card.firstName; }
    QString secondName() const override { return card.secondName; }
    int sex() const override { return card.sex; }
    QString email() const override { return card.email; }
    QStringList emails() const override { return card.emails; }
    QString avatar() const override { return card.avatar; }
    QString uin() const override { return m_uin; }
    QIcon* protocolIcon() override { return &icon; }
    Ptr<IZylContact> zylContact() override { return *owner; }
    Ptr<IZylCore> core() override { return m_core; }

    InfoCard card;
    QIcon icon;
    weak_link<IZylContact> owner;

private:
    Ptr<IZylCore> m_core;
    QString m_uin;
};

// A Zyl contact over its scripted contacts; records the avatars it is given.
class CInfoZylContact : public CNullZylContact
{
public:
    CInfoZylContact(Ptr<IZylCore> a_core, InfoCard a_card);

    QString caption() const override { return card.caption; }
    QString nickName() const override { return card.nick; }
    QString firstName() const override { return card.firstName; }
    QString secondName() const override { return card.secondName; }
    int sex() const override { return card.sex; }
    QString avatar() const override { return card.avatar; }
    Ptr<IIterator<IContact>> contactsIterator() override;
    void setAvatar(QString const& a_name) override;
    Ptr<IZylCore> core() override { return m_core; }

    // A contact of this Zyl contact.
    Ptr<CInfoContact> addContact(QString const& a_uin, InfoCard const& a_card);

    InfoCard card;
    QList<Ptr<IContact>> contacts;

private:
    Ptr<IZylCore> m_core;
};

// The application with the core above and a recording GUI core.
struct InfoWorld
{
    InfoWorld();
    ~InfoWorld();

    QTemporaryDir folder;
    Ptr<CFakeApplication> application;
    Ptr<CInfoCore> core;
    Ptr<CRecordingGuiCore> gui;
};
