/*
 * Declares a connection with two faces: the kernel drives it through IConnection, and the test
 * steers the same object through IFakeConnectionControl. Both work on shared members: the call
 * log, the scripts, the queue of held endings and the target of a running sign-on or sign-off. A
 * kernel call fills them, and a control call later reads or empties them to produce the account's
 * callbacks.
 */
#pragma once

#include "fakeprotocolcontrol.h"
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/protocolproperties.h>

#include <QHash>
#include <QList>

#include <functional>

class CFakeProtocol;
class CFakeProtocolPlugin;

// A scripted connection: records every call and answers as the test
// scripted; setStatus follows the sign-on, sign-off and presence sequences
// of the plug-in contract, with the network's moments left to the test.
class CFakeConnection : public IConnection, public IFakeConnectionControl
{
public:
    CFakeConnection(CFakeProtocolPlugin* a_plugin, CFakeProtocol* a_protocol, IAccountInternal* a_account);

    // Deletes the object, so no pointer to it may be used afterwards, whichever interface it came
    // from.
    void destroy() override;
    eConnectionState state() const override;
    ContactStatus status() const override;
    bool isValidUin(QString const& a_uin) const override;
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
    // Returns the new message's id, which is separate from the cookie that the answer carries.
    quint64 sendMessage(QString const& a_uin, QHash<QString, QVariant> const& a_record, quint64 a_cookie) override;
    QHash<QString, QByteArray> mimeTypes() const override;
    void requestContactList() override;
    void requestOfflineMessages() override;
    void searchContact(
        QHash<QString, QVariant> const& a_criteria, quint16 a_page, quint64 a_cookie, bool a_addGiven) override;
    void requestContactInfo(QString const& a_uin, quint64 a_cookie) override;
    QVariant saveMyAvatar(QByteArray const& a_image, quint64 a_cookie) override;
    void requestAvatar(QString const& a_uin, quint64 a_cookie) override;
    void changeXStatus(quint64 a_cookie) override;
    void requestAutorization(QString const& a_uin, QString const& a_text) override;
    void requestZylAuthCookie(QString const& a_uin) override;
    void sendFiles(QString const& a_uin, QStringList const& a_files) override;
    void saveMyInfo(QHash<QString, QVariant> const& a_info, quint64 a_cookie) override;

    IAccountInternal* account() const override;
    QList<FakeCall> calls() const override;
    void script(QString const& a_operation, FakeAnswer const& a_answer) override;
    int heldCount() const override;
    // Runs endings in the order in which the operations were called, one for each call.
    bool releaseNext() override;
    bool completeNetwork() override;
    bool failSignOn(int a_code) override;
    void loseConnection(int a_code) override;
    void reportState(int a_state) override;
    void setConnectRefused(bool a_refused) override;
    IConnectionRequest* offerRequest(
        IConnectionRequest::RequestType a_type, QHash<QString, QVariant> const& a_params) override;

private:
    using Ending = void (CFakeConnection::*)(quint64 a_cookie);

    // Cookie 0 stands for operations that take none.
    void record(QString const& a_operation, QVariantList const& a_arguments, quint64 a_cookie = 0);
    // Records the call and ends it as its script says.
    void query(QString const& a_operation, QVariantList const& a_arguments, quint64 a_cookie, Ending a_ending);
    // Runs, queues or drops a_success; a script with an error code puts onError() in its place.
    void answer(QString const& a_operation, quint64 a_cookie, std::function<void()> const& a_success);
    void endWithSuccess(quint64 a_cookie);
    void endWithMessageSent(quint64 a_cookie);
    void endWithSearch(quint64 a_cookie);
    void error(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code);
    // Status 1, then state 1, each announced.
    void goOffline();
    // Changes m_state and tells the account; going through it keeps the two together.
    void enterState(eConnectionState a_state);

    CFakeProtocolPlugin* m_plugin;
    CFakeProtocol* m_protocol;
    IAccountInternal* m_account;
    eConnectionState m_state = csDisconnected;
    // Changed apart from m_state, so the two can differ for a while, as during a sign-on, when
    // this is still Offline.
    ContactStatus m_status = ContactStatus::Offline;
    // The status a running sign-on or sign-off goes to, and its cookie.
    ContactStatus m_target = ContactStatus::Unknown;
    // Goes with m_target: both are set together and cleared together, before or after the
    // callbacks that use the cookie's copy.
    quint64 m_targetCookie = 0;
    // Looked at only when a sign-on starts from csDisconnected; a running one is not affected.
    bool m_connectRefused = false;
    // The last id given out; 0 means that no message was sent yet.
    quint64 m_lastMessageId = 0;
    QList<FakeCall> m_calls;
    // Keyed by the operation name that is also recorded in the log.
    QHash<QString, FakeAnswer> m_scripts;
    // The oldest ending is first. Each captures this connection, so the queue must not outlive it;
    // as a member it goes with it.
    QList<std::function<void()>> m_held;
};
