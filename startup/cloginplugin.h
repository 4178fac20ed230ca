#pragma once

#include <weftline/notification/notification_error.h>
#include <weftline/plugin/cplugin.h>
#include <zyl/gui/iloginplugin.h>
#include <zyl/gui/settingtabs.h>
#include <zyl/protocol/iaccountsettings.h>

#include <QPointer>

#include <memory>

class CStartUpWidget;
class IAccountsPlugin;
class ILoginSecretStore;

// The user's way in: fills the start-up screen from the saved start-up
// settings, logs in at once when asked to, and turns the screen's request
// into a login of a Zyl account or the adding of an account to the active
// one.
class CLoginPlugin : public CPlugin, public virtual ILoginPlugin
{
    Q_OBJECT
public:
    CLoginPlugin(Ptr<IPluginManager> const& a_manager, std::shared_ptr<ILoginSecretStore> a_store);
    ~CLoginPlugin() override;

    bool init() override;
    sequence::deferred_result<void> close() override;
    void login(bool a_storedLogin) override;

    CStartUpWidget* startupWidget();

signals:
    void newUinRegistered();
    void showSettings(SettingTabs tab);

protected slots:
    void onLoginAccepted();

private slots:
    void acceptNewZylAccount();
    void acceptNewAccount(QString uin);
    void denayNewZylAccount();
    void tellLoginError(notification::CError const& a_error);
    void denayNewAccount();
    void doLogin();

private:
    // What a login or an add needs of the screen, taken when it starts: the
    // user may close the screen while it runs.
    struct Request
    {
        QString login;
        QString password;
        bool savePassword = false;
        bool autoLogin = false;
        QString protocolId;
        AccountSettings settings;
    };

    void getLoginSettings();
    // The stored login's profile is read while the screen waits for the
    // click.
    void readProfileAhead();
    void setLoginSettings(Request const& a_request);
    void setSavePasswordOfAdded(bool a_save);
    void forgetStoredPassword();
    void createNewZylAccount();
    void createNewAccount();
    Ptr<IAccountsPlugin> accountsPlugin();
    void releaseLogin();
    // Tells that the account was added and offers to add another.
    void askForAnother(QString const& a_uin);

    QPointer<CStartUpWidget> m_startUpWidget;
    std::shared_ptr<ILoginSecretStore> m_store;
    bool m_loginBusy = false;
    Request m_request;
};
