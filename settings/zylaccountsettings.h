#pragma once

#include "filesettingcontroller.h"
#include "zylservercontroller.h"
#include <weftline/reference/ptr.h>
#include <zyl/settings/settingsstore.h>

#include <memory>

class IZylAccount;
class IZylServerPlugin;

namespace NSettings {

// The settings of one Zyl account: its store, kept in "setting.xml" in the
// account's folder and in the copy "settings" on the Zyl service.
class CZylAccountSettings
{
public:
    CZylAccountSettings(Ptr<IZylAccount> const& a_account, Ptr<IZylServerPlugin> const& a_server);
    ~CZylAccountSettings();

    QVariant get(QString const& a_key, QString const& a_group) const;
    // False when the value was already stored.
    bool set(QString const& a_key, QString const& a_group, QVariant const& a_value);
    void clear();
    void start();
    // Begins keeping in step with the service, once the account has logged
    // in there.
    void startService();
    void stop();
    // The account is gone: flush now, never write again.
    void retire();
    SettingsStorePtr store() const;

    FileSettingControllerPtr fileController() const { return m_fileController; }
    ZylServerControllerPtr serverController() const { return m_serverController; }

private:
    void modified();

    SettingsStorePtr m_store;
    FileSettingControllerPtr m_fileController;
    ZylServerControllerPtr m_serverController;
    Ptr<IZylAccount> m_zylAccount;
    Ptr<IZylServerPlugin> m_zylServer;
};

using ZylAccountSettingsPtr = std::shared_ptr<CZylAccountSettings>;

} // namespace NSettings
