#pragma once

#include <weftline/plugin/cplugin.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/protocol/protocolrecords.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ICheckException;

namespace NSettings {
class CSecretCipher;
}

namespace NAccountsPlugins {

class CProfileReadAhead;
class CZylAccountController;

// The accounts plug-in: the profile folders under the Zyl storage path, the
// logins into them, and one account controller per logged-in Zyl account.
// It closes after every other plug-in but the settings plug-in.
class CAccountsPlugin : public CPlugin, public virtual IAccountsPlugin
{
    Q_OBJECT

public:
    using ControllerPtr = std::shared_ptr<CZylAccountController>;

    struct Environment
    {
        // Seals the secrets of the profiles' contact lists.
        std::shared_ptr<NSettings::CSecretCipher> cipher;
    };

    CAccountsPlugin(Ptr<IPluginManager> const& a_manager, Environment a_environment);
    ~CAccountsPlugin() override;

    bool init() override;
    void setupInterconnections() override;
    void start() override;
    bool finish() override;
    sequence::deferred_result<void> close() override;

    Ptr<defer::defer_base> login(QString const& a_uin, IProtocol* a_protocol, QString const& a_password,
        AccountSettings const& a_settings) override;
    void autoLogin(QString const& a_uin, QString const& a_network) override;
    void readProfileAhead(QString const& a_uin, IProtocol* a_protocol) override;
    Ptr<defer::defer_base> appendAccount(Ptr<IZylAccount> const& a_zylAccount, QString const& a_uin,
        IProtocol* a_protocol, QString const& a_password, AccountSettings const& a_settings) override;
    void showAccountsStatusSubMenu(QAction* a_action) override;
    QString lastCreatedAccountUin() const override;
    bool isLoginRefusal(notification::CError const& a_error) const override;
    QList<Profile> profiles() override;

    QString findProfile(AccountBuddy const& a_buddy);
    QString findNextProfile() const;
    // Deletes a folder strictly inside the Zyl storage path and what lies
    // below it; symbolic links go as links.
    void removeProfileFolder(QString const& a_path);
    // Null when the Zyl account has none.
    ControllerPtr zylAccountController(Ptr<IZylAccount> const& a_zylAccount) const;
    QList<ControllerPtr> allZylAccountControllers() const;

private slots:
    void contacListChanged();
    void connectZylAccountSignals(ZylAccountPtr a_zylAccount);
    void disconnectZylAccountSignals(ZylAccountPtr a_zylAccount);

private:
    // The sub-folders of the Zyl storage path, in the file system's order.
    QStringList profileFolders() const;
    void createZylAccountController(Ptr<IZylAccount> const& a_zylAccount, bool a_skipLocal);
    sequence::deferred_result<void> stopZylAccountController(ControllerPtr const& a_controller);
    sequence::deferred_result<void> saveLocal();
    sequence::deferred_result<void> _close();

    // A profile that a running Zyl account holds is not opened twice.
    void refuseOpenProfile(QString const& a_profile) const;
    // The Zyl account of an existing profile, its files loaded; a failed
    // load takes the account away again before the error goes on.
    Ptr<IZylAccount> openProfile(QString const& a_profile);
    // As openProfile(), the files read a step a turn, those a_ahead read
    // taken from it; a_opened gets the Zyl account once they are read, or
    // the error of the read (which it deletes) once the account is taken
    // away again.
    using ProfileOpened = std::function<void(Ptr<IZylAccount> const& a_zylAccount, ICheckException* a_error)>;
    void openProfileInSteps(
        QString const& a_profile, std::shared_ptr<CProfileReadAhead> a_ahead, ProfileOpened a_opened);
    // The read-ahead of a_profile, if it is the one begun; any other is
    // dropped.
    std::shared_ptr<CProfileReadAhead> takeReadAhead(QString const& a_profile);
    // The profile read ahead opened before the login's click, its objects
    // made while the user types; the click claims it.
    void openProfileAhead(QString const& a_profile);
    // The Zyl account opened ahead for a_profile, if it is the one and its
    // files are still the ones read; any other is abandoned, its files as
    // they were, and a_left, when given, ends once it is gone.
    Ptr<IZylAccount> takeOpenedAhead(QString const& a_profile, Ptr<defer::defer_base>* a_left = nullptr);
    // The controller of a Zyl account opened a step a turn.
    ControllerPtr addSteppedController(Ptr<IZylAccount> const& a_zylAccount);
    // What a stepped load tells a_opened, the account taken away again
    // after an error.
    std::function<void(ICheckException* a_error)> openedCallback(
        Ptr<IZylAccount> const& a_zylAccount, ControllerPtr const& a_controller, ProfileOpened a_opened);
    // What a login's sign-on needs once its profile is read.
    struct LoginRequest
    {
        QString uin;
        Network network;
        IProtocol* protocol = nullptr;
        QString password;
        AccountSettings settings;
        Ptr<defer::defer_base> result;
    };
    // Signs the account of a login on in its opened profile; throws when
    // the profile does not hold it.
    void signOnLoaded(Ptr<IZylAccount> const& a_zylAccount, LoginRequest const& a_request);
    // Stops the account's controller without saving, forgets it and
    // removes the Zyl account, which is gone once the result ends; the
    // profile's files stay.
    Ptr<defer::defer_base> abandonZylAccount(Ptr<IZylAccount> const& a_zylAccount);
    // A new protocol account of the Zyl account, attached to it.
    Ptr<IAccount> attachNewAccount(
        Ptr<IZylAccount> const& a_zylAccount, AccountUin const& a_uin, IProtocol* a_protocol) const;
    void createNewProfile(AccountUin const& a_uin, IProtocol* a_protocol, QString const& a_password,
        AccountSettings const& a_settings, Ptr<defer::defer_base> const& a_result);
    void callbackCreateNewProfileSuccess(Ptr<IZylAccount> const& a_zylAccount, Ptr<IAccount> const& a_account);
    void callbackCreateNewProfileFailed(Ptr<IZylAccount> const& a_zylAccount);
    void loginFailed(Ptr<IZylAccount> const& a_zylAccount);
    void acceptNewAccount(Ptr<IAccount> const& a_account);
    void denayNewAccount(Ptr<IAccount> const& a_account);
    void setMainAccountForZylAccount(Ptr<IZylAccount> const& a_zylAccount, Ptr<IAccount> const& a_account);

    QMap<Ptr<IZylAccount>, ControllerPtr> m_zylAccountControllers;
    // The Zyl accounts watched, by the object that sends their list's
    // changes: a large list's load announces each object it makes, and a
    // cast of each sender to its account took 7 % of that load.
    QHash<QObject const*, IZylAccount*> m_listSenders;
    QMap<Ptr<IZylAccount>, Ptr<IAccount>> m_mainAccounts;
    QString m_lastCreatedAccountUin;
    Ptr<defer::defer_base> m_loginResult;
    std::shared_ptr<CProfileReadAhead> m_readAhead;
    Ptr<IZylAccount> m_openedAhead;
    Environment m_environment;
};

} // namespace NAccountsPlugins
