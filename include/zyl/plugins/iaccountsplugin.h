#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <zyl/plugin/iplugin.h>
#include <zyl/plugins/accountprofile.h>
#include <zyl/protocol/iaccountsettings.h>

#include <QList>
#include <QString>

class IProtocol;
class IZylAccount;
class QAction;

// The accounts plug-in: the profile folders of the Zyl accounts and the
// logins into them. The slot order is the one the plug-ins were built
// against.
class IAccountsPlugin : public virtual IPlugin
{
public:
    // Logs the account in, into the profile that holds it or into a new
    // one. The result completes when the first status attempt succeeded and
    // fails with its error; the synchronous refusals are thrown as
    // CCheckException pointers.
    virtual Ptr<defer::defer_base> login(
        QString const& a_uin, IProtocol* a_protocol, QString const& a_password, AccountSettings const& a_settings)
        = 0;
    // Logs in the profile that holds the address, with what it stores.
    virtual void autoLogin(QString const& a_uin, QString const& a_network) = 0;
    // The files of the profile that holds the address begin to be read on a
    // worker, for a login into it to come; a later call, or a login into
    // another profile, drops that read.
    virtual void readProfileAhead(QString const& a_uin, IProtocol* a_protocol) = 0;
    // A further protocol account for a logged-in Zyl account, with the
    // settings given at the login form as for a first one; the result is its
    // first status attempt.
    virtual Ptr<defer::defer_base> appendAccount(Ptr<IZylAccount> const& a_zylAccount, QString const& a_uin,
        IProtocol* a_protocol, QString const& a_password, AccountSettings const& a_settings)
        = 0;
    // Gives the action the status menu of the active Zyl account.
    virtual void showAccountsStatusSubMenu(QAction* a_action) = 0;
    // The uin, as typed, of the last login that made a new profile.
    virtual QString lastCreatedAccountUin() const = 0;
    virtual QList<Profile> profiles() = 0;
    // Whether a login's error says that the server did not accept the
    // account's login and password.
    virtual bool isLoginRefusal(notification::CError const& a_error) const = 0;
};
