#pragma once

#include "zylaccountserailizator.h"

#include <weftline/json/textsource.h>
#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/sequence/exception.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/protocolrecords.h>

#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>

class IAccount;
class IZylAccount;
class IZylServerConnection;
class IZylServerPlugin;

namespace NAccountsPlugins {

class CZylAccountController;

// A failed attempt or a sync error is retried this long after.
constexpr std::chrono::milliseconds kServerRetryDelay { 5000 };
// The contact list and the identity go to the service this long after
// their last change.
constexpr std::chrono::milliseconds kRoasterSyncDelay { 10000 };
constexpr std::chrono::milliseconds kIdentitySyncDelay { 30000 };

// A new account cannot join the identity while it is not connected.
class accountOffline : public std::exception
{
public:
    char const* what() const noexcept override { return "account offline"; }
};

// The Zyl service's side of one Zyl account: connects and logs in through
// the account's connected protocol accounts, finds the identity holding the
// main account, merges it and the service copy of the contact list, and
// then carries local changes of both back. Any failure is retried
// kServerRetryDelay later; one attempt is planned or running at a time.
class CZylServerController : public QObject,
                             public CopyLogger,
                             public std::enable_shared_from_this<CZylServerController>
{
    Q_OBJECT
    Q_INTERFACES(CopyLogger)

public:
    explicit CZylServerController(std::shared_ptr<CZylAccountController> const& a_controller);
    ~CZylServerController() override;

    // Completes once an attempt has loaded both; fails with "closing"
    // after stop().
    sequence::deferred_result<void> start();
    sequence::deferred_result<void> stop();
    // The Zyl account's identity or contact list changed: plans its sync
    // when ready.
    void identityChange();
    void roasterChange();

    bool isReady() const { return m_isReady; }
    bool isStarting() const { return m_isStarting; }
    bool isIdentitySyncPlanned() const { return m_identitySyncTimer != 0; }
    bool isRoasterSyncPlanned() const { return m_roasterSyncTimer != 0; }
    bool isAttemptPlanned() const { return m_reconnectTimer.isActive(); }
    int roasterVersion() const { return m_roasterVersion; }

public slots:
    void recconectTimer();

private slots:
    // The service lost the login of a ready Zyl account (it restarted):
    // the start cycle runs again and logs in anew.
    void onLoginLost(ZylAccountPtr a_account);

protected:
    void timerEvent(QTimerEvent* a_event) override;

private:
    std::shared_ptr<CZylServerController> self() { return shared_from_this(); }

    // The account controller's side.
    std::shared_ptr<CZylAccountController> parent() const;
    Ptr<IZylServerPlugin> zylServer() const;
    Ptr<IZylAccount> zylAccount() const;
    Ptr<IAccount> mainAccount() const;
    QSet<Ptr<IAccount>> allAccounts() const;
    QSet<Ptr<IAccount>> currentAccountInIdentity() const { return m_currentAccountInIdentity; }
    QSet<Ptr<IAccount>> accountForAuthorize() const;
    sequence::deferred_result<json::CTextSource> roaster() const;
    QString roasterKey() const;
    CZylAccountSerailizator::SectionStep roasterSectionStep(int a_section) const;
    void setRoasterVersion(int a_version);
    QSet<Ptr<IAccount>> newAccounts() const;
    QSet<AccountBuddy> removedAccounts() const;
    void clearRemovedAccounts();
    void addRemovedAccounts(QSet<AccountBuddy> const& a_accounts);
    void setMergingAccount(Ptr<IAccount> const& a_account);
    void unsetMergingAccount();

    // Connecting and loading.
    void listenForLostLogin();
    void reconnect();
    sequence::deferred_result<void> connectAndLoad();
    sequence::deferred_result<void> connectAndLoadForCurrentAccounts();
    sequence::deferred_result<void> checkIdenityAndContinueConnect(QSet<AccountBuddy> const& a_identity);
    sequence::deferred_result<void> loadContactList();
    // Completes once the copy, or a newer one, is applied and its version
    // recorded.
    sequence::deferred_result<void> receiveRoasterSetting(QPair<int, QString> const& a_setting);
    void catchGetRoasterSettingError(sequence::exception const& a_error);
    void catchConnectAndLoadException(sequence::exception const& a_error);
    void endAttempt();
    void endStart();
    void endReady();
    void processError();
    void checkReady() const;
    void checkClosing() const;

    // Synchronisation.
    void planSyncIdentity();
    void planSyncRoaster();
    void identitySyncTimer();
    void roasterSyncTimer();
    bool needSyncIdentity() const;
    // Each pass ends at its first failed step, which its own catch step
    // handles once.
    sequence::deferred_result<void> syncIdentity();
    sequence::deferred_result<void> syncRoaster();
    // A failed store passes its error on to the pass it belongs to.
    sequence::deferred_result<void> saveRoaster();
    // Compares the service copy from the section on, one step a turn, then
    // sends it when anything changed.
    // a_listChanges: the account controller's count of changes at the walk's start.
    sequence::deferred_result<void> compareRoasterFrom(
        int a_section, std::shared_ptr<bool> const& a_changed, quint64 a_listChanges);
    sequence::deferred_result<void> sendRoaster(bool a_changed, quint64 a_listChanges);
    sequence::deferred_result<void> removeAccountsFromIdentity();
    void catchRemoveAccountsFromIdentityError(sequence::exception const& a_error, QSet<AccountBuddy> const& a_batch);
    sequence::deferred_result<void> addAccountsToIdenity();
    sequence::deferred_result<void> addAccountToIdentityStep();
    sequence::deferred_result<void> addAccountToIdenity(Ptr<IAccount> const& a_account);
    void dropJoinConnection(Ptr<IZylServerConnection> const& a_connection);
    sequence::deferred_result<void> accountAddedToIdenity(Ptr<IAccount> const& a_account);
    void mergeIdentityAfterJoin(QSet<AccountBuddy> const& a_identity, Ptr<IAccount> const& a_account);
    void catchAddAccountToIdentityError(sequence::exception const& a_error, Ptr<IAccount> const& a_account);
    QSet<Ptr<IAccount>> goodNewAccounts() const;
    Ptr<IAccount> nextNewGoodAccount() const;
    void catchSyncIdentityError(sequence::exception const& a_error);
    void catchSyncRoasterError(sequence::exception const& a_error);

    std::weak_ptr<CZylAccountController> m_parent;
    sequence::deferred_result_controller<void> m_startResult;
    QSet<Ptr<IAccount>> m_currentAccountInIdentity;
    sequence::node<void, void> m_syncChain;
    QSet<Ptr<IAccount>> m_badAccounts;
    int m_roasterVersion = -1;
    bool m_isStarting = false;
    bool m_isReady = false;
    bool m_isClosing = false;
    // An attempt's chain has not ended yet.
    bool m_attemptRunning = false;
    int m_identitySyncTimer = 0;
    int m_roasterSyncTimer = 0;
    // The one planned attempt.
    QTimer m_reconnectTimer;
};

} // namespace NAccountsPlugins
