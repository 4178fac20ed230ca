/*
 * Ties one account's settings store to two savers, one for the local file and one for the Zyl
 * service. Reads go to the store alone; a write that changes it marks both savers. Both
 * controllers share the store, and the server controller also uses the file controller to keep the
 * version of the service's copy.
 */
#include "zylaccountsettings.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/izylserverplugin.h>

namespace NSettings {

namespace {
QString const kFileName = QStringLiteral("setting.xml");
QString const kServiceName = QStringLiteral("settings");
} // namespace

CZylAccountSettings::CZylAccountSettings(Ptr<IZylAccount> const& a_account, Ptr<IZylServerPlugin> const& a_server)
    : m_store(std::make_shared<CSettingsStore>())
    , m_fileController(std::make_shared<CFileSettingController>(a_account->storagePath() + kFileName, m_store))
    , m_serverController(
          std::make_shared<CZylServerController>(kServiceName, m_store, m_fileController, a_server, a_account))
    , m_zylAccount(a_account)
    , m_zylServer(a_server)
{
    LOG_INFO << L"[CONSTUCTOR] " << L"zyl account settings for " << a_account->id();
}

CZylAccountSettings::~CZylAccountSettings() = default;

QVariant CZylAccountSettings::get(QString const& a_key, QString const& a_group) const
{
    return m_store->value(a_key, a_group);
}

void CZylAccountSettings::modified()
{
    // The false marks a local change; the server controller passes true here after a successful
    // upload.
    m_fileController->modify(false);
    m_serverController->modify();
}

bool CZylAccountSettings::set(QString const& a_key, QString const& a_group, QVariant const& a_value)
{
    // An unchanged value marks neither controller, so it causes no save.
    if (!m_store->set(a_key, a_group, a_value))
        return false;
    modified();
    return true;
}

void CZylAccountSettings::clear()
{
    m_store->clear();
    modified();
}

void CZylAccountSettings::start()
{
    m_fileController->begin();
    // The service's copy can be asked for only once the account has logged
    // in there; until then the settings are the file's.
    if (!m_zylServer || m_zylServer->isAuthorize(m_zylAccount))
        m_serverController->begin();
}

void CZylAccountSettings::startService()
{
    m_serverController->begin();
}

void CZylAccountSettings::stop()
{
    m_fileController->stop();
    m_serverController->stop();
}

void CZylAccountSettings::retire()
{
    m_fileController->retire();
    m_serverController->retire();
}

SettingsStorePtr CZylAccountSettings::store() const
{
    return m_store;
}

} // namespace NSettings
