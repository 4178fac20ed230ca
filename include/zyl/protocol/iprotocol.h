#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class IAccountInternal;
class IConnection;
class IProtocolPlugin;
class QIcon;
class QObject;
class QWidget;

// One protocol a protocol plug-in offers (ICQ, AIM, MRIM). It belongs to
// its plug-in library and is never deleted by the kernel. The slot order is
// part of the contract with the plug-ins.
class IProtocol
{
public:
    virtual ~IProtocol() = default;

    // Its signal passwordChecked(QString,QString,bool) answers checkPassword.
    virtual QObject* getQObject() = 0;
    // Unique across all plug-ins; ends in "://".
    virtual QString signature() const = 0;
    virtual Network network() const = 0;
    virtual IProtocolPlugin* plugin() const = 0;
    // The canonical form of an account uin.
    virtual QString normalizeUIN(QString const& a_uin) const = 0;
    // The short name for the user ("ICQ").
    virtual QString name() const = 0;
    virtual QString description() const = 0;
    // Either may be null.
    virtual QIcon* icon() const = 0;
    virtual QIcon* largeIcon() const = 0;
    // Starts the protocol's password recovery for the uin.
    virtual void rememberPassword(QString const& a_uin) = 0;
    // A new connection in state 1 and status 1, calling back only through
    // the given account; it belongs to the caller, who frees it with destroy().
    virtual IConnection* createNewConnection(IAccountInternal* a_account) = 0;
    virtual void registerNewUser(QWidget* a_parent) = 0;
    // MIME type -> name of its character set.
    virtual QHash<QString, QByteArray> mimeTypes() const = 0;
    // The protocol's own smiles: smile text -> image name.
    virtual QHash<QString, QString> smilesTable() const = 0;
    // Answered by the signal passwordChecked of getQObject().
    virtual void checkPassword(QString const& a_uin, QString const& a_password) = 0;
    virtual QStringList avatarMimeTypes() const = 0;
    virtual int features() const = 0;
    virtual QStringList servers() const = 0;
};
