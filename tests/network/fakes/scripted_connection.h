#pragma once

#include <zyl/network/baseconnection.h>
#include <zyl/network/messagesendquery.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

// How a scripted query ends when started: not at all (the test ends it),
// at once with complete() or failed() (with its code, when not 0), or by
// throwing a protocol exception out of start().
struct QueryScript
{
    enum Outcome
    {
        Hold,
        Complete,
        Fail,
        Throw,
    };

    Outcome outcome = Hold;
    NZylNetwork::NErrors::ProtocolErrors code = NZylNetwork::NErrors::NoError;
};

// A query (also a message query) that ends by its script.
class CScriptedQuery : public NZylNetwork::CMessageSendQuery
{
    Q_OBJECT
public:
    CScriptedQuery(QObject* a_parent, QueryScript a_script);

    void start() override;
    void finish();
    void fail(NZylNetwork::NErrors::ProtocolErrors a_code);

    int starts = 0;

private:
    QueryScript m_script;
};

// A hook the base called, with its arguments.
struct HookCall
{
    QString hook;
    QVariantList arguments;
};

// A connection whose hooks record their calls and answer scripted queries:
// each query follows the script given under its hook's name ("connect",
// "createAddGroupRequest"...), by default Hold. A hook may instead be made
// to answer null or to throw a protocol exception itself. Uins are valid
// when they are digits.
class CScriptedConnection : public NZylNetwork::CBaseConnection
{
    Q_OBJECT
public:
    CScriptedConnection(IAccountInternal* a_account, NZylNetwork::CBaseProtocol* a_protocol);
    ~CScriptedConnection() override;

    void script(QString const& a_hook, QueryScript a_script);
    void scriptNull(QString const& a_hook);
    void scriptThrow(QString const& a_hook);
    // The query the last hook made; null when it made none or it is gone.
    CScriptedQuery* lastQuery() const;
    QStringList hooks() const;

    bool isValidUin(QString const& a_uin) const override;
    void requestAutorization(QString const& a_uin, QString const& a_text) override;

    using CBaseConnection::contactsLoaded;
    using CBaseConnection::loginServerString;
    using CBaseConnection::onAuthRequestReceived;
    using CBaseConnection::onContactFound;
    using CBaseConnection::onMessageReceived;
    using CBaseConnection::onTypingNotify;
    using CBaseConnection::proxy;
    using CBaseConnection::setContactInfo;
    using CBaseConnection::setContactStatus;
    using CBaseConnection::setState;

    QList<HookCall> calls;
    // The message id the next message query carries.
    quint64 nextMessageId = 1;

protected:
    NZylNetwork::CQuery* connect() override;
    void disconnect(quint64 a_cookie) override;
    NZylNetwork::CQuery* createChangeStatusRequest() override;
    NZylNetwork::CQuery* createChangeExStatusRequest() override;
    NZylNetwork::CQuery* createAddGroupRequest(QString const& a_name) override;
    NZylNetwork::CQuery* createRenameGroupRequest(
        QVariant const& a_gid, QString const& a_name, QString const& a_oldName) override;
    NZylNetwork::CQuery* createRemoveGroupRequest(QVariant const& a_gid) override;
    NZylNetwork::CQuery* createAddContactRequest(
        QString const& a_uin, QVariant const& a_gid, QString const& a_caption) override;
    NZylNetwork::CQuery* createModifyContactRequest(
        QString const& a_uin, QHash<QString, QVariant> const& a_props) override;
    NZylNetwork::CQuery* createMoveContactRequest(
        QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid) override;
    NZylNetwork::CQuery* createRemoveContactRequest(QString const& a_uin, QVariant const& a_gid) override;
    NZylNetwork::CMessageSendQuery* createSendMessageRequest(
        QString const& a_uin, QHash<QString, QVariant> const& a_record) override;
    NZylNetwork::CBaseRequest* createSendFilesRequest(QString const& a_uin, QStringList const& a_files) override;
    NZylNetwork::CQuery* createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16 a_page) override;
    NZylNetwork::CQuery* createAvatarRequest(QString const& a_uin) override;
    NZylNetwork::CQuery* createUploadAvatarRequest(QByteArray const& a_image) override;
    NZylNetwork::CQuery* createSetInfoRequest(QHash<QString, QVariant> const& a_info) override;
    void authorizeContact(QString const& a_uin, bool a_grant, QString const& a_reason) override;

private:
    // Records the call and answers the scripted query.
    CScriptedQuery* make(QString const& a_hook, QVariantList const& a_arguments);
    // Records the call of a hook that answers nothing.
    void note(QString const& a_hook, QVariantList const& a_arguments);

    QHash<QString, QueryScript> m_scripts;
    QList<QString> m_nullHooks;
    QList<QString> m_throwingHooks;
    QPointer<CScriptedQuery> m_lastQuery;
};
