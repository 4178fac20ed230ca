#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/plugin/iplugin.h>

#include <QMetaType>
#include <QPair>
#include <QString>

class IZylAccount;

// The client of the Zyl service. Its Qt object has the signals
// connectionReady(ZylAccountPtr) and ready().
class IZylServerPlugin : public virtual IPlugin
{
public:
    // The version under which the service keeps the setting, and its text.
    // Fails with NZylServer::SettingNotFoundError when there is none; throws
    // at once when the account has no service connection.
    virtual sequence::deferred_result<QPair<int, QString>> getSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name)
        = 0;
    // Stores the text over a_version, the version the caller last saw, and
    // answers the new version. Fails with NZylServer::WrongSettingVersionError
    // when a_version is not the current one.
    virtual sequence::deferred_result<int> setSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QString const& a_text)
        = 0;
};
