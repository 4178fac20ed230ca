#pragma once

#include <zyl/protocol/iaccountinternal.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class IConnection;

// One report a connection made to its account: the operation's name and its
// arguments.
struct AccountCall
{
    QString name;
    QVariantList arguments;

    // "onError(7, 1)": hashes with their keys in order, bytes in hex.
    QString text() const;
};

// The account side of a connection for protocol tests: it records every
// report in order, with its arguments, and answers the connection's reads
// (settings, uin, password, extended status, contact information) from its
// tables; reads are not recorded. onStateChanged and onStatusChanged record
// the connection's state() and status() as the kernel reads them.
class CAccountRecorder : public IAccountInternal
{
public:
    QList<QString> settings(bool a_nonLocalOnly) const override;
    AccountSettings settingsHash() const override;
    QVariant setting(QString const& a_key) const override;
    void setSetting(QString const& a_key, QVariant const& a_value, bool a_local) override;
    void setSettingsHash(AccountSettings const& a_settings) override;

    void onStateChanged() override;
    void onStatusChanged(quint64 a_cookie) override;
    void onContactListLoaded() override;
    void onContactStatusChanged(QString const& a_uin, ContactStatus a_status) override;
    void onGroupAdded(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie) override;
    void onGroupUpdated(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie) override;
    void onGroupRemoved(QVariant const& a_gid, quint64 a_cookie) override;
    void onContactAdded(QString const& a_uin, QVariant const& a_gid, QHash<QString, QVariant> const& a_props,
        quint64 a_cookie) override;
    void onContactUpdated(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie) override;
    void onContactMoved(
        QString const& a_uin, QVariant const& a_fromGid, QVariant const& a_toGid, quint64 a_cookie) override;
    void onContactRemoved(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie) override;
    QHash<QString, QVariant> contactInfo(QString const& a_uin) override;
    QString uin() const override;
    QString password() const override;
    int xStatusIcon() const override;
    QString xStatusText() const override;
    QString xStatusHeader() const override;
    void onMessageSended(quint64 a_cookie) override;
    void onMessageReceived(QString const& a_uin, QHash<QString, QVariant> const& a_record) override;
    // Recorded with the request's type; the request is kept in requests.
    void onRequest(IConnectionRequest* a_request) override;
    void setResourceName(QString const& a_name) override;
    void onWriteNotify(QString const& a_uin, bool a_typing) override;
    void onContactFound(QString const& a_uin, QHash<QString, QVariant> const& a_props) override;
    void onSearchEnded(quint64 a_cookie, int a_count) override;
    void onSuccess(quint64 a_cookie) override;
    void onError(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code) override;

    // The text of every call, in order.
    QStringList texts() const;
    // The calls recorded so far, and forgets them.
    QList<AccountCall> take();

    // The tables the reads answer from.
    QHash<QString, QVariant> settingValues;
    QString accountUin;
    QString accountPassword;
    int extendedIcon = 0;
    QString extendedText;
    QString extendedHeader;
    QHash<QString, QHash<QString, QVariant>> contacts;

    // Set by the test once the connection is made.
    IConnection* connection = nullptr;
    QList<AccountCall> calls;
    QList<IConnectionRequest*> requests;
    // Runs after each call is recorded, as a kernel reacting inside it would.
    std::function<void(AccountCall const&)> afterCall;

private:
    void record(QString const& a_name, QVariantList const& a_arguments);
};
