#pragma once

#include "botauthorizationfilter.h"
#include "readbackoff.h"
#include "zylserverconnection.h"
#include "zylserverconnectionhost.h"
#include "zylserverstream.h"

#include <weftline/defer/defer_base.h>
#include <weftline/plugin/cplugin.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/izylserverplugin.h>

#include <QMap>

namespace NZylServer {

// The built-in plug-in through which the rest of the program reaches the
// Zyl service: one connection per Zyl account, every operation handed to
// the account's connection; the bot filter of the chatback login and the
// settings "client id" and "bot list".
class CZylServerPlugin : public CPlugin, public virtual IZylServerPlugin, public virtual IZylServerConnectionHost
{
    Q_OBJECT
public:
    static constexpr int kHistorySyncLimit = 100;

    explicit CZylServerPlugin(Ptr<IPluginManager> const& a_manager);
    ~CZylServerPlugin() override;

    bool init() override;
    void setupInterconnections() override;
    // Asks every connection to close and answers at once; each reports
    // connectionClosed when it has.
    sequence::deferred_result<void> close() override;

    void createConnection(Ptr<IZylAccount> const& a_account) override;
    bool isConnected(Ptr<IZylAccount> const& a_account) override;
    bool isAuthorize(Ptr<IZylAccount> const& a_account) override;
    bool isReadyHistorySync(Ptr<IZylAccount> const& a_account) const override;
    int getHistorySyncLimit(Ptr<IZylAccount> const& a_account) const override;
    Ptr<IZylServerConnection> newConnection(Ptr<IZylAccount> const& a_account) override;
    Ptr<IZylServerConnection> newConnection() override;

    sequence::deferred_result<void> connect(Ptr<IZylAccount> const& a_account) override;
    sequence::deferred_result<void> disconnect(Ptr<IZylAccount> const& a_account) override;
    sequence::deferred_result<void> login(
        Ptr<IZylAccount> const& a_account, QSet<Ptr<IAccount>> const& a_accounts) override;
    sequence::deferred_result<QSet<AccountBuddy>> getIdentity(Ptr<IZylAccount> const& a_account) override;
    sequence::deferred_result<QPair<int, QString>> getSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name) override;
    sequence::deferred_result<int> setSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QString const& a_text) override;
    sequence::deferred_result<int> setSettingText(Ptr<IZylAccount> const& a_account, QString const& a_name,
        int a_version, json::CTextSource const& a_text) override;
    sequence::deferred_result<void> delAccount(Ptr<IZylAccount> const& a_account, AccountBuddy const& a_buddy) override;
    sequence::deferred_result<void> addAccount(
        Ptr<IZylAccount> const& a_account, QPair<Ptr<IAccount>, QString> const& a_cookie) override;
    sequence::deferred_result<zyl::Conversation> getConversation(
        Ptr<IZylAccount> const& a_account, quint64 a_id) override;
    sequence::deferred_result<zyl::Message> getMessage(Ptr<IZylAccount> const& a_account, quint64 a_id) override;
    sequence::deferred_result<QList<zyl::Conversation>> queryConversation(Ptr<IZylAccount> const& a_account,
        QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit) override;
    sequence::deferred_result<QList<zyl::Message>> fetchMessages(
        Ptr<IZylAccount> const& a_account, quint64 a_conversationId, bool a_idsOnly) override;
    sequence::deferred_result<QList<QPair<quint64, QList<quint64>>>> search(
        Ptr<IZylAccount> const& a_account, QSet<Buddy> const& a_talkers, QString const& a_pattern) override;
    sequence::deferred_result<quint64> postConversation(
        Ptr<IZylAccount> const& a_account, zyl::Conversation const& a_conversation) override;
    sequence::deferred_result<void> updateConversation(
        Ptr<IZylAccount> const& a_account, zyl::Conversation const& a_conversation) override;
    sequence::deferred_result<QList<quint64>> postMessages(
        Ptr<IZylAccount> const& a_account, QList<zyl::Message> const& a_messages) override;

    // The account's connection's getAccounts; ConnectionNotFoundError
    // without a connection.
    Ptr<defer::defer_base> getAccounts(Ptr<IZylAccount> const& a_account) const;
    // Not offered by the service: these fail at once.
    Ptr<defer::defer_base> getInvite(Ptr<IZylAccount> const& a_account);
    Ptr<defer::defer_base> getInvitesCount(Ptr<IZylAccount> const& a_account);
    Ptr<defer::defer_base> delAccount(Ptr<IZylAccount> const& a_account, zyl::Talker const& a_talker);
    Ptr<defer::defer_base> addAccount(Ptr<IZylAccount> const& a_account, Ptr<IAccount> const& a_protocolAccount);

    // The connection filed for the account; ConnectionNotFoundError, after
    // a CRITICAL record, without one.
    Ptr<CZylServerConnection> connection(Ptr<IZylAccount> const& a_account) const;
    void checkConnectionExist(Ptr<IZylAccount> const& a_account) const;

    // The connection's host.
    int getCurrentClientId() const override;
    void setCurrentClientId(int a_clientId) override;
    Endpoint endpoint() const override;
    void connectionClosed(Ptr<CZylServerConnection> const& a_connection) override;
    void addConnectionForChatbackAuthorize(
        Ptr<CZylServerConnection> const& a_connection, QSet<Ptr<IAccount>> const& a_accounts) override;
    void removeConnectionForChatbackAuthorize(Ptr<CZylServerConnection> const& a_connection) override;
    void addChatbackAuthorizeCookieBots(QSet<Buddy> const& a_bots) override;
    // The user hears once, until the account's copy is read again, that it
    // could not be read.
    void streamPastBound(Ptr<CZylServerConnection> const& a_connection) override;
    std::chrono::milliseconds connectWait(Ptr<IZylAccount> const& a_account) const override;

    // The setting "bot list": [{"uin", "protocol"}…]; nothing without a
    // settings plug-in.
    QSet<Buddy> loadBots() const;
    void saveBots(QSet<Buddy> const& a_bots);

    Ptr<CBotAuthorizationFilter> botFilter() const { return m_botFilter; }
    int connectionCount() const { return m_connections.size(); }

signals:
    void connectionReady(ZylAccountPtr m_zylAccount);
    // The service lost the account's login; the connection is no longer
    // authorised.
    void loginLost(ZylAccountPtr a_account);
    void ready();
    void authorize(ZylAccountPtr a_account);

protected:
    // A connection bound to the account, not filed.
    virtual Ptr<CZylServerConnection> makeConnection(Ptr<IZylAccount> const& a_account);

private:
    // a_text is a QString or its UTF-8.
    sequence::deferred_result<int> postSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QVariant const& a_text);

    QMap<Ptr<IZylAccount>, Ptr<CZylServerConnection>> m_connections;
    Ptr<CBotAuthorizationFilter> m_botFilter;
    CReadBackoff m_readBackoff;
    // The settings being read, by Zyl account id.
    QHash<QString, QStringList> m_readsUnderWay;
};

} // namespace NZylServer
