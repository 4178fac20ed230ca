#pragma once

#include <zyl/network/writenotifytype.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/protocolproperties.h>

#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class IAccountInternal;

namespace NZylNetwork {

class CBaseProtocol;
class CBaseRequest;
class CMessageSendQuery;
class CQuery;

// The protocol-independent half of one account's connection: each kernel
// operation becomes a query made by a hook of the concrete connection,
// tagged with the kernel's cookie, and the query's end becomes the matching
// call of the account. It keeps the state and the current and target
// status, and forwards protocol events to the account.
//
// The members connect() and disconnect() hide QObject's: derived classes
// name QObject::connect and QObject::disconnect in full.
class CBaseConnection : public QObject, public virtual IConnection
{
    Q_OBJECT
public:
    // A Qt child of the protocol; calls back only through a_account.
    CBaseConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol);
    ~CBaseConnection() override;

    // Nothing reaches the account afterwards; the object goes from the
    // event loop, so a kernel may call it inside one of its callbacks.
    void destroy() override;
    // The connection's part of the plug-in's leaveToProcessEnd(); by
    // default nothing.
    virtual void leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep);
    eConnectionState state() const override;
    ContactStatus status() const override;
    void setStatus(ContactStatus a_status, quint64 a_cookie) override;
    IProtocol* protocol() const override;
    void addGroup(QString const& a_name, quint64 a_cookie) override;
    void renameGroup(QVariant const& a_gid, QString const& a_name, QString const& a_oldName, quint64 a_cookie) override;
    void removeGroup(QVariant const& a_gid, quint64 a_cookie) override;
    void addContact(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie, QString const& a_caption) override;
    void modifyContact(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie) override;
    void moveContact(
        QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid, quint64 a_cookie) override;
    void removeContact(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie) override;
    QHash<QString, QByteArray> mimeTypes() const override;
    void requestContactList() override;
    void searchContact(
        QHash<QString, QVariant> const& a_criteria, quint16 a_page, quint64 a_cookie, bool a_addGiven) override;
    void requestContactInfo(QString const& a_uin, quint64 a_cookie) override;
    quint64 sendMessage(QString const& a_uin, QHash<QString, QVariant> const& a_record, quint64 a_cookie) override;
    void requestOfflineMessages() override;
    QVariant saveMyAvatar(QByteArray const& a_image, quint64 a_cookie) override;
    void requestAvatar(QString const& a_uin, quint64 a_cookie) override;
    void changeXStatus(quint64 a_cookie) override;
    void requestZylAuthCookie(QString const& a_uin) override;
    void sendFiles(QString const& a_uin, QStringList const& a_files) override;
    void saveMyInfo(QHash<QString, QVariant> const& a_info, quint64 a_cookie) override;

    // The status the newest pending change asks for; 0 while none is pending.
    ContactStatus targetStatus() const;
    // Null when the parent is no protocol.
    CBaseProtocol* parentProtocol() const;
    // Null once the connection is destroyed or detached.
    IAccountInternal* parentAccount() const;
    // Empty without an account.
    QString uin() const;
    virtual QString password() const;

protected:
    // The query that signs on; null when none can start.
    virtual CQuery* connect() = 0;
    virtual void disconnect(quint64 a_cookie) = 0;
    // The request factories: each answers a query, unstarted.
    virtual CQuery* createChangeStatusRequest() = 0;
    virtual CQuery* createChangeExStatusRequest() = 0;
    virtual CQuery* createAddGroupRequest(QString const& a_name) = 0;
    virtual CQuery* createRenameGroupRequest(QVariant const& a_gid, QString const& a_name, QString const& a_oldName)
        = 0;
    virtual CQuery* createRemoveGroupRequest(QVariant const& a_gid) = 0;
    virtual CQuery* createAddContactRequest(QString const& a_uin, QVariant const& a_gid, QString const& a_caption) = 0;
    virtual CQuery* createModifyContactRequest(QString const& a_uin, QHash<QString, QVariant> const& a_props) = 0;
    virtual CQuery* createMoveContactRequest(QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid)
        = 0;
    virtual CQuery* createRemoveContactRequest(QString const& a_uin, QVariant const& a_gid) = 0;
    virtual CMessageSendQuery* createSendMessageRequest(QString const& a_uin, QHash<QString, QVariant> const& a_record)
        = 0;
    // The offer, accepted at once by sendFiles.
    virtual CBaseRequest* createSendFilesRequest(QString const& a_uin, QStringList const& a_files) = 0;
    virtual CQuery* createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16 a_page) = 0;
    virtual CQuery* createAvatarRequest(QString const& a_uin) = 0;
    virtual CQuery* createUploadAvatarRequest(QByteArray const& a_image) = 0;
    virtual CQuery* createSetInfoRequest(QHash<QString, QVariant> const& a_info) = 0;
    virtual void authorizeContact(QString const& a_uin, bool a_grant, QString const& a_reason) = 0;

    // What the concrete connection reports to the account.
    void setContactStatus(QString const& a_uin, ContactStatus a_status);
    // Typing begun and finished reach the account; text typed is dropped.
    void onTypingNotify(QString const& a_uin, NValues::WriteNotifyType a_type);
    void contactsLoaded();
    // 5 makes the connection ready, 1 ends it (with a_code as its error,
    // else success for a_cookie); other states are only announced.
    void setState(eConnectionState a_state, quint64 a_cookie, NErrors::ProtocolErrors a_code);
    void onConnectionReady(quint64 a_cookie);
    void onConnectionLost(quint64 a_cookie, NErrors::ProtocolErrors a_code);
    // The server refused the status the sign-on asked for and kept a_kept:
    // a sign-on still under way completes at a_kept, its cookie hearing the
    // refusal (16); a ready connection falls back to a_kept.
    void signOnStatusRefused(int a_kept);
    void onContactFound(QHash<QString, QVariant> const& a_props);
    // A message without "charset" gets the character set its text suggests.
    void onMessageReceived(QString const& a_from, QHash<QString, QVariant> a_message);
    // "statusIcon" is turned into the protocol's icon number.
    void setContactInfo(QString const& a_uin, QHash<QString, QVariant> a_props);
    // Offers the account a request whose answer reaches authorizeContact.
    void onAuthRequestReceived(QString const& a_from, QString const& a_reason);
    // "host:port" of the login server: the account's "server" and "port",
    // else the protocol's defaults.
    QString loginServerString() const;
    // The proxy the account's settings choose.
    QNetworkProxy proxy() const;
    // Cuts the connection off from its queries and requests and from the
    // account; they still end, and report nothing. Derived classes call it
    // first in their destructors, before their own members go.
    void detachQueries();

protected slots:
    void onRosterEditSuccess();
    void onRosterEditError();
    void onSearchComplete();
    void onSearchError();
    void onMessageSended();
    void onMessageFailed();
    void onConnected();
    void onConnectFailed();
    void onStatusChanged();
    void onSetStatusFailed();
    void listLoaded();
    void onQueryComplete();
    void onQueryFailed();
    void onAuthRequestAccepted(QString a_reason);
    void onAuthRequestRejected(QString a_reason);

private:
    // Tags the query with the cookie, connects its end to the two slots and
    // starts it; without a query the cookie fails with 16.
    void runQuery(CQuery* a_query, quint64 a_cookie, char const* a_onComplete, char const* a_onFailed);
    // runQuery for a sign-on or a status change that wants a_target.
    void runStatusQuery(
        CQuery* a_query, quint64 a_cookie, int a_target, char const* a_onComplete, char const* a_onFailed);
    // The target a_query was started with (the target status for a query not
    // known), forgotten; the target status is then that of the newest change
    // still pending, or 0.
    int endStatusQuery(CQuery const* a_query);
    void becomeReady(quint64 a_cookie, int a_status);
    CQuery* senderQuery() const;
    void answerAuthRequest(bool a_grant, QString const& a_reason);
    void reportError(quint64 a_cookie, NErrors::ProtocolErrors a_code);
    void reportSuccess(quint64 a_cookie);
    void reportState();
    void reportStatus(quint64 a_cookie);

    eConnectionState m_state = csDisconnected;
    int m_currentStatus = ContactStatus::Offline;
    int m_targetStatus = ContactStatus::Offline;
    // What the server kept of a sign-on under way whose status it refused;
    // 0 while none was refused.
    int m_signOnStatusKept = ContactStatus::Unknown;
    // Each pending sign-on and status change with its own target, oldest
    // first: a refused or stale one ends without touching the others'.
    struct PendingStatus
    {
        QPointer<CQuery> query;
        int target;
    };
    QList<PendingStatus> m_pendingStatuses;
    IAccountInternal* m_account;
};

} // namespace NZylNetwork
