#pragma once

#include "zylserverconnectionhost.h"
#include "zylserverstreamowner.h"

#include <weftline/defer/defer_base.h>
#include <weftline/logger/object_with_logger.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/izylserverconnection.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/protocol/protocolrecords.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>

class IAccount;
class IZylAccount;

namespace NZylServer {

class CPinger;
class CZylServerStream;

// One Zyl account's link to the Zyl service: one stream at a time, made
// anew for every attempt; the pinger while it streams; a reconnection 30 s
// after a stream closed (120 s when it was up and nobody had logged in);
// the login with a cookie and the client id. Once authorised it stays so,
// through reconnections, until the service refuses a request as not logged
// in: it lost the login, and loginLost() asks for a new one. After streams
// that ended on an answer past the reader's bound, a connect waits as long
// as the host says before it starts.
class CZylServerConnection : public CSmartObjectEx<IZylServerConnectionHost>,
                             public virtual IZylServerConnection,
                             public virtual IZylServerStreamOwner,
                             public CopyLogger
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kReconnectDelay { 30 };
    static constexpr std::chrono::seconds kReconnectDelayNotLoggedIn { 120 };
    // How long a chatback attempt waits for a bot's cookie.
    static constexpr std::chrono::milliseconds kChatbackWait { 15000 };

    explicit CZylServerConnection(Ptr<IZylServerConnectionHost> const& a_host);
    ~CZylServerConnection() override;

    Ptr<CZylServerConnection> init(Ptr<IZylAccount> const& a_account);

    sequence::deferred_result<void> connectToServer() override;
    void disconnectFromServer() override;
    sequence::deferred_result<int> getClientId() override;
    sequence::deferred_result<QString> autoupdate(
        QSet<zyl::FileInfo> const& a_files, zyl::ClientVersion const& a_version) override;

    // The commands; those of the identity need a login and throw
    // ZylServerNotAuthorizeError before it.
    sequence::deferred_result<QSet<AccountBuddy>> getIdentity();
    sequence::deferred_result<void> addAccount(QString const& a_cookie);
    sequence::deferred_result<void> delAccount(AccountBuddy const& a_account);
    sequence::deferred_result<QPair<int, QString>> getSetting(QString const& a_name);
    // The value is a QString, or its UTF-8 as a QByteArray.
    sequence::deferred_result<int> setSetting(QString const& a_name, int a_version, QVariant const& a_value);
    sequence::deferred_result<QSet<Buddy>> queryBots();
    // The service lists a Zyl account's protocol accounts only through the
    // identity (getIdentity): this fails at once, without an error value,
    // and sends nothing.
    Ptr<defer::defer_base> getAccounts();

    // The history kept on the service; all need a login.
    sequence::deferred_result<QList<quint64>> postMessages(QList<zyl::Message> const& a_messages);
    sequence::deferred_result<quint64> postConversation(zyl::Conversation const& a_conversation);
    sequence::deferred_result<void> updateConversation(zyl::Conversation const& a_conversation);
    sequence::deferred_result<zyl::Message> getMessage(quint64 a_id);
    sequence::deferred_result<zyl::Conversation> getConversation(quint64 a_id);
    sequence::deferred_result<QList<zyl::Message>> fetchMessages(quint64 a_id, bool a_idsOnly);
    sequence::deferred_result<QList<QPair<quint64, QList<quint64>>>> search(
        QSet<Buddy> const& a_buddies, QString const& a_pattern);
    // Answers at once, sending nothing, without talkers or for a period
    // whose start is not before its end.
    sequence::deferred_result<QList<zyl::Conversation>> queryConversations(
        QSet<Buddy> const& a_talkers, QDateTime const& a_from, QDateTime const& a_to, int a_limit);

    // Asks the service to have its bots send a cookie to the accounts and
    // waits kChatbackWait for the first one. The one result of the
    // connection's life: a later attempt gets the first one's outcome.
    sequence::deferred_result<QPair<Ptr<IAccount>, QString>> chatbackAuthorize(
        QSet<Ptr<IAccount>> const& a_accounts) override;
    // A bot's cookie for the account arrived.
    void cookieForChatback(QString const& a_cookie, Ptr<IAccount> const& a_account);
    bool isWaitChatback() const { return m_waitChatback; }
    // The cookie command alone; the authorised state stays as it is.
    sequence::deferred_result<void> cookieAuthorize(Ptr<IAccount> const& a_account, QString const& a_cookie);
    sequence::deferred_result<void> queryChatbackAuthorizeForAccount(Ptr<IAccount> const& a_account);

    // The cookie login with the protocol account the cookie was sent to.
    sequence::deferred_result<void> login(QPair<Ptr<IAccount>, QString> const& a_cookie);
    // Closes for good; the host hears connectionClosed once it has.
    void close();

    sequence::deferred_result<int> ping(int a_counter);
    // Closes the stream for a reconnection.
    void toClose(notification::CError const& a_error);

    // Throws ZylServerNotAuthorizeError unless a login succeeded.
    void checkAuthorized() const;
    // Throws zylServer::authorized once a login succeeded.
    void checkNotAuthorized() const;
    bool isAuthorized() const { return m_authorized; }
    bool isConnecting() const { return bool(m_connecting); }
    bool isReconnecting() const { return m_reconnecting; }
    // A stream is up and can send; false while a reconnection is awaited.
    bool isStreaming() const;

    Ptr<CZylServerStream> stream() const { return m_stream; }
    Ptr<IZylAccount> zylAccount() const { return m_zylAccount; }
    // A connect waits out the host's wait.
    bool isWaitingToConnect() const { return m_connectWait.isActive(); }
    CPinger* pinger() const { return m_pinger; }

    Endpoint endpoint() const override;
    Ptr<IZylServerConnectionHost> zylServerPlugin() const;
    sequence::deferred_result<QVariant> new_request(QString const& a_method, QVariant const& a_params);

signals:
    // A stream is up: after connectToServer and after each reconnection.
    void ready();
    // The first login succeeded; the client id is chosen after it.
    void authorized();
    // The service refused a request as not logged in on the stream the
    // login was made on: no longer authorised. Once per login.
    void loginLost();

protected:
    virtual Ptr<CZylServerStream> newZylServerStream();

private slots:
    void reconnectionTimer();
    void connectWaitOver();
    void waitChatbackTimeout();

private:
    void receivedBots(QSet<Buddy> const& a_bots);
    sequence::deferred_result<void> sendChatbackRequests();
    sequence::deferred_result<void> sendChatbackRequests(Ptr<IAccount> const& a_account);
    void sendChatbackProtocolRequests();
    void beginWaitChatbackFailedTimer();
    void endWaitChatbackFailedTimer();
    void setAuthorized();
    // Whether the failure is the service's refusal of a request as not
    // logged in; the first on the current stream ends the authorised state.
    bool refusedForLostLogin(sequence::exception const& a_error, Ptr<CZylServerStream> const& a_stream);
    std::chrono::seconds reconnectTimeout() const;
    sequence::deferred_result<void> selectCurrentCleintId();
    void setCurrentClientId(int a_clientId);
    sequence::deferred_result<void> connectAfter(std::chrono::milliseconds a_wait);
    sequence::deferred_result<void> connectNow();
    // Fails a connect still waiting: the connection is asked to go.
    void dropWaitingConnect();
    void onStreamError(notification::CError const& a_error);
    void toConnecting();
    void beginConnection();
    void connectionSuccess();
    void beginPing();
    void endPing();
    void reconnect(std::chrono::seconds a_delay);
    void reconnect(notification::CError const& a_error);
    void toCloseAfterCloseStream(notification::CError const& a_error);
    // The stream closed without being asked (the service ended it, the
    // socket failed): reconnect as after toClose.
    void onStreamClosedByService();
    void clear();
    // The stream to send through; ZylServerNotReadyError without one.
    Ptr<CZylServerStream> sendingStream() const;

    Ptr<IZylAccount> m_zylAccount;
    bool m_clearing = false;
    bool m_reconnecting = false;
    Ptr<CZylServerStream> m_stream;
    Ptr<defer::defer_base> m_connecting;
    QTimer m_connectWait;
    sequence::deferred_result_controller<void> m_waitingConnect;
    bool m_closing = false;
    // disconnectFromServer was called: a closed stream is not replaced.
    bool m_disconnected = false;
    CPinger* m_pinger;
    bool m_authorized = false;
    // The one last chosen; history posts carry it.
    int m_clientId = 0;

    bool m_waitChatback = false;
    QTimer m_waitChatbackTimer;
    QSet<Ptr<IAccount>> m_chatbackAccounts;
    QSet<Buddy> m_bots;
    sequence::deferred_result_controller<QPair<Ptr<IAccount>, QString>> m_chatbackResult;
};

// The bots of the account's network.
QSet<Buddy> getBotsForAccount(QSet<Buddy> const& a_bots, Ptr<IAccount> const& a_account);

} // namespace NZylServer
