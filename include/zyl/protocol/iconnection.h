#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class IProtocol;

// The state of a protocol connection.
enum eConnectionState
{
    csUnknown = 0,
    csDisconnected = 1,
    csConnecting = 2,
    csLoggingIn = 3,
    csLoading = 4,
    // Only now are contact-list, message and information requests accepted.
    csConnected = 5,
    csLoggingOut = 6,
};

// The connection of one protocol account. Every operation that takes a
// cookie returns at once and is ended, later or from inside the call, by one
// callback of IAccountInternal with the same cookie. The kernel owns the
// connection and frees it with destroy(). The slot order is part of the
// contract with the plug-ins.
class IConnection
{
public:
    virtual ~IConnection() = default;

    // No callback follows.
    virtual void destroy() = 0;
    virtual eConnectionState state() const = 0;
    // 1 while offline.
    virtual ContactStatus status() const = 0;
    virtual bool isValidUin(QString const& a_uin) const = 0;
    // Signs on from offline, signs off with 1, changes the presence between
    // online statuses.
    virtual void setStatus(ContactStatus a_status, quint64 a_cookie) = 0;
    virtual IProtocol* protocol() const = 0;
    virtual void addGroup(QString const& a_name, quint64 a_cookie) = 0;
    virtual void renameGroup(QVariant const& a_gid, QString const& a_name, QString const& a_oldName, quint64 a_cookie)
        = 0;
    virtual void removeGroup(QVariant const& a_gid, quint64 a_cookie) = 0;
    virtual void addContact(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie, QString const& a_caption)
        = 0;
    virtual void modifyContact(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie) = 0;
    // The destination group comes before the source group.
    virtual void moveContact(QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid, quint64 a_cookie)
        = 0;
    virtual void removeContact(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie) = 0;
    // The record holds one entry per MIME type of mimeTypes(); answers the
    // message's id.
    virtual quint64 sendMessage(QString const& a_uin, QHash<QString, QVariant> const& a_record, quint64 a_cookie) = 0;
    virtual QHash<QString, QByteArray> mimeTypes() const = 0;
    virtual void requestContactList() = 0;
    virtual void requestOfflineMessages() = 0;
    virtual void searchContact(
        QHash<QString, QVariant> const& a_criteria, quint16 a_page, quint64 a_cookie, bool a_addGiven)
        = 0;
    virtual void requestContactInfo(QString const& a_uin, quint64 a_cookie) = 0;
    // Answers at once the avatar's key as the protocol computes it.
    virtual QVariant saveMyAvatar(QByteArray const& a_image, quint64 a_cookie) = 0;
    virtual void requestAvatar(QString const& a_uin, quint64 a_cookie) = 0;
    virtual void changeXStatus(quint64 a_cookie) = 0;
    virtual void requestAutorization(QString const& a_uin, QString const& a_text) = 0;
    virtual void requestZylAuthCookie(QString const& a_uin) = 0;
    virtual void sendFiles(QString const& a_uin, QStringList const& a_files) = 0;
    virtual void saveMyInfo(QHash<QString, QVariant> const& a_info, quint64 a_cookie) = 0;
};
