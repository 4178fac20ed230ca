#pragma once

#include <weftline/json/textsource.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/plugin/iplugin.h>
#include <zyl/protocol/protocolrecords.h>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QSet>
#include <QString>

class IAccount;
class IZylAccount;
class IZylServerConnection;

// The client of the Zyl service: one connection per Zyl account, named by
// the account in every call. A call for an account without a connection
// throws NZylServer::ConnectionNotFoundError at once; everything the
// service answers arrives through the result. Its Qt object has the
// signals connectionReady(ZylAccountPtr), loginLost(ZylAccountPtr) and
// ready().
class IZylServerPlugin : public virtual IPlugin
{
public:
    // Files a new connection for the account in place of an earlier one.
    virtual void createConnection(Ptr<IZylAccount> const& a_account) = 0;
    virtual bool isConnected(Ptr<IZylAccount> const& a_account) = 0;
    // The account's connection has logged in.
    virtual bool isAuthorize(Ptr<IZylAccount> const& a_account) = 0;
    virtual bool isReadyHistorySync(Ptr<IZylAccount> const& a_account) const = 0;
    // How many records one history sync may take; 0 before the login.
    virtual int getHistorySyncLimit(Ptr<IZylAccount> const& a_account) const = 0;
    // A connection the caller owns, not filed.
    virtual Ptr<IZylServerConnection> newConnection(Ptr<IZylAccount> const& a_account) = 0;
    virtual Ptr<IZylServerConnection> newConnection() = 0;

    virtual sequence::deferred_result<void> connect(Ptr<IZylAccount> const& a_account) = 0;
    // Tells the connection to disconnect and forgets it.
    virtual sequence::deferred_result<void> disconnect(Ptr<IZylAccount> const& a_account) = 0;
    // Proves one of the protocol accounts through the service's bots and
    // logs in with the cookie a bot sent.
    virtual sequence::deferred_result<void> login(
        Ptr<IZylAccount> const& a_account, QSet<Ptr<IAccount>> const& a_accounts)
        = 0;

    virtual sequence::deferred_result<QSet<AccountBuddy>> getIdentity(Ptr<IZylAccount> const& a_account) = 0;
    // The version under which the service keeps the setting, and its text.
    // Fails with NZylServer::SettingNotFoundError when there is none.
    virtual sequence::deferred_result<QPair<int, QString>> getSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name)
        = 0;
    // Stores the text over a_version, the version the caller last saw, and
    // answers the new version. Fails with NZylServer::WrongSettingVersionError
    // when a_version is not the current one.
    virtual sequence::deferred_result<int> setSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QString const& a_text)
        = 0;
    // The same with the text read from its source as the request is sent:
    // a contact list's copy of tens of megabytes is never held whole.
    virtual sequence::deferred_result<int> setSettingText(
        Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, json::CTextSource const& a_text)
        = 0;
    virtual sequence::deferred_result<void> delAccount(Ptr<IZylAccount> const& a_account, AccountBuddy const& a_buddy)
        = 0;
    // Adds the account that the cookie (the pair's text) was sent to.
    virtual sequence::deferred_result<void> addAccount(
        Ptr<IZylAccount> const& a_account, QPair<Ptr<IAccount>, QString> const& a_cookie)
        = 0;

    // The history kept on the service.
    virtual sequence::deferred_result<zyl::Conversation> getConversation(
        Ptr<IZylAccount> const& a_account, quint64 a_id)
        = 0;
    virtual sequence::deferred_result<zyl::Message> getMessage(Ptr<IZylAccount> const& a_account, quint64 a_id) = 0;
    // A limit below 0 sets none.
    virtual sequence::deferred_result<QList<zyl::Conversation>> queryConversation(Ptr<IZylAccount> const& a_account,
        QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit)
        = 0;
    virtual sequence::deferred_result<QList<zyl::Message>> fetchMessages(
        Ptr<IZylAccount> const& a_account, quint64 a_conversationId, bool a_idsOnly)
        = 0;
    // Per conversation id, the ids of its matching messages.
    virtual sequence::deferred_result<QList<QPair<quint64, QList<quint64>>>> search(
        Ptr<IZylAccount> const& a_account, QSet<Buddy> const& a_talkers, QString const& a_pattern)
        = 0;
    virtual sequence::deferred_result<quint64> postConversation(
        Ptr<IZylAccount> const& a_account, zyl::Conversation const& a_conversation)
        = 0;
    virtual sequence::deferred_result<void> updateConversation(
        Ptr<IZylAccount> const& a_account, zyl::Conversation const& a_conversation)
        = 0;
    // Posts every message under the first one's conversation; answers the
    // new ids in the order of the messages.
    virtual sequence::deferred_result<QList<quint64>> postMessages(
        Ptr<IZylAccount> const& a_account, QList<zyl::Message> const& a_messages)
        = 0;
};
