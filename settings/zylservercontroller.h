#pragma once

#include "filesettingcontroller.h"
#include "settingcontroller.h"
#include <weftline/reference/ptr.h>
#include <zyl/settings/settingsstore.h>

#include <QPair>

class IZylAccount;
class IZylServerPlugin;

namespace NSettings {

// Binds a Zyl account's store to its copy on the Zyl service. The file
// controller keeps the version the copy was last seen under.
class CZylServerController : public CSettingController, public std::enable_shared_from_this<CZylServerController>
{
    Q_OBJECT
public:
    CZylServerController(QString const& a_name, SettingsStorePtr const& a_store,
        FileSettingControllerPtr const& a_fileController, Ptr<IZylServerPlugin> const& a_server,
        Ptr<IZylAccount> const& a_account);
    ~CZylServerController() override;

    // Secrets never leave the machine with the rest of the store.
    static bool isSecret(QString const& a_key, QVariant const& a_value);

protected:
    sequence::deferred_result<void> load() override;
    sequence::deferred_result<void> save() override;

private:
    void loadFromServer(QPair<int, QString> const& a_copy);
    void loadFromServerFailed(sequence::exception const& a_error);
    void saveToServer(int a_version);
    void saveToServerFailed(sequence::exception const& a_error);
    void unserializeSettingsError(sequence::exception const& a_error);
    void replaceByServerCopy(QString const& a_text);

    QString m_name;
    SettingsStorePtr m_store;
    FileSettingControllerPtr m_fileController;
    Ptr<IZylServerPlugin> m_server;
    Ptr<IZylAccount> m_account;
};

using ZylServerControllerPtr = std::shared_ptr<CZylServerController>;

} // namespace NSettings
