#pragma once

#include <zyl/protocol/iaccountsettings.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/protocol/protocolrecords.h>

#include <QHash>
#include <QString>
#include <QVariant>

class IConnectionRequest;

// What the kernel offers each protocol connection: everything the
// connection reports comes back through it. Valid until the connection is
// destroyed. The slot order is part of the contract with the plug-ins.
class IAccountInternal : public virtual IAccountSettings
{
public:
    ~IAccountInternal() override = default;

    // The kernel reads state() of the connection.
    virtual void onStateChanged() = 0;
    virtual void onStatusChanged(quint64 a_cookie) = 0;
    virtual void onContactListLoaded() = 0;
    virtual void onContactStatusChanged(QString const& a_uin, ContactStatus a_status) = 0;
    virtual void onGroupAdded(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie) = 0;
    virtual void onGroupUpdated(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie) = 0;
    virtual void onGroupRemoved(QVariant const& a_gid, quint64 a_cookie) = 0;
    virtual void onContactAdded(
        QString const& a_uin, QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
        = 0;
    virtual void onContactUpdated(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie) = 0;
    virtual void onContactMoved(
        QString const& a_uin, QVariant const& a_fromGid, QVariant const& a_toGid, quint64 a_cookie)
        = 0;
    virtual void onContactRemoved(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie) = 0;
    // The kernel's information on the contact, or on the account itself for
    // its own uin.
    virtual QHash<QString, QVariant> contactInfo(QString const& a_uin) = 0;
    virtual QString uin() const = 0;
    virtual QString password() const = 0;
    virtual int xStatusIcon() const = 0;
    virtual QString xStatusText() const = 0;
    virtual QString xStatusHeader() const = 0;
    virtual void onMessageSended(quint64 a_cookie) = 0;
    virtual void onMessageReceived(QString const& a_uin, QHash<QString, QVariant> const& a_record) = 0;
    // The request stays the plug-in's.
    virtual void onRequest(IConnectionRequest* a_request) = 0;
    virtual void setResourceName(QString const& a_name) = 0;
    virtual void onWriteNotify(QString const& a_uin, bool a_typing) = 0;
    virtual void onContactFound(QString const& a_uin, QHash<QString, QVariant> const& a_props) = 0;
    virtual void onSearchEnded(quint64 a_cookie, int a_count) = 0;
    virtual void onSuccess(quint64 a_cookie) = 0;
    // Cookie 0 reports a failure of the connection itself.
    virtual void onError(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code) = 0;
};
