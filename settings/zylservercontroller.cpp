/*
 * Keeps an account's settings store in step with its copy on the Zyl service. Loading compares the
 * service's version with the one held by the file controller and then merges, takes over or
 * replaces the local settings. Saving sends the store without its passwords, under the last known
 * version, and records the version the service answers with. Both calls are asynchronous and
 * finish in handlers that reach the controller through a QPointer. Without a service plugin both
 * succeed at once and do nothing.
 */
#include "zylservercontroller.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/guarded_pointer.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/plugins/zylservererrors.h>
#include <zyl/settings/settingserrors.h>

#include <QPointer>

#include <chrono>

namespace NSettings {

namespace {

constexpr std::chrono::milliseconds kServiceSaveInterval { 7000 };

// Tests the type of the wrapped exception. An empty wrapper matches no type, since dynamic_cast of
// a null pointer gives null.
template <class T> bool is(sequence::exception const& a_error)
{
    return dynamic_cast<T const*>(a_error.get()) != nullptr;
}

// Runs a service call; a throw from it fails the result like a failed answer.
template <class R, class F> sequence::deferred_result<R> call(F a_call)
{
    try {
        return a_call();
    } catch (...) {
        return sequence::makeException<R>(sequence::capture_exception());
    }
}

// Works on its own copy of the table, so the store keeps its passwords. A group left with no keys
// is dropped too: of the groups {login, password} and {password}, with text values, only {login}
// remains.
SettingsTable withoutSecrets(SettingsTable a_table)
{
    for (auto group = a_table.begin(); group != a_table.end();) {
        // erase already returns the next entry, so the iterator is advanced only for a key that
        // stays.
        for (auto key = group->begin(); key != group->end();)
            key = CZylServerController::isSecret(key.key(), key.value()) ? group->erase(key) : std::next(key);
        group = group->isEmpty() ? a_table.erase(group) : std::next(group);
    }
    return a_table;
}

} // namespace

CZylServerController::CZylServerController(QString const& a_name, SettingsStorePtr const& a_store,
    FileSettingControllerPtr const& a_fileController, Ptr<IZylServerPlugin> const& a_server,
    Ptr<IZylAccount> const& a_account)
    : CSettingController(int(kServiceSaveInterval.count()))
    , m_name(a_name)
    , m_store(a_store)
    , m_fileController(a_fileController)
    , m_server(a_server)
    , m_account(a_account)
{
    ZYL_ASSERT(m_store);
    ZYL_ASSERT(m_fileController);
    LOG_TRACE << L"[CONSTUCTOR] " << L"server controller";
}

CZylServerController::~CZylServerController() = default;

bool CZylServerController::isSecret(QString const& a_key, QVariant const& a_value)
{
    // Every text under a password key: "serverPassword", "default password",
    // "ProxyPassword" and whatever per-account password comes later. The
    // flags "useServerPassword" and "do save password" are booleans.
    return a_value.userType() == QMetaType::QString && a_key.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

sequence::deferred_result<void> CZylServerController::load()
{
    LOG_DEBUG << L"Загрузска с сервера настройки " << m_name;
    if (!m_server) {
        // Without a service client there is no copy to keep in step with.
        LOG_INFO << L"no service plugin: setting " << m_name << L" stays local";
        return sequence::makeResult();
    }
    // The handlers may run after this controller is gone. A QPointer turns null when its object is
    // destroyed and does not keep it alive.
    QPointer<CZylServerController> self(this);
    Ptr<IZylServerPlugin> const server = m_server;
    Ptr<IZylAccount> const account = m_account;
    QString const name = m_name;
    // Capturing by reference is enough here, because call runs the lambda before it returns.
    auto const answer = call<QPair<int, QString>>([&] { return server->getSetting(account, name); });
    return sequence::node<void, QPair<int, QString>>(answer)
        .try_([self](QPair<int, QString> const& a_copy) { sequence::guarded(self)->loadFromServer(a_copy); })
        .catch_([self](sequence::exception const& a_error) { sequence::guarded(self)->loadFromServerFailed(a_error); });
}

void CZylServerController::replaceByServerCopy(QString const& a_text)
{
    // Validate before anything is dropped: a broken copy must not cost the
    // local settings. The secrets are not on the service and stay.
    DocumentAttributes attributes;
    // Parsed only for its exception: broken text throws here, while the store is still untouched.
    NSettings::unserialize(a_text, attributes);
    // Each entry is ((key, group), value). The values are copied out because clear() below empties
    // the store they come from.
    QList<QPair<QPair<QString, QString>, QVariant>> secrets;
    for (auto group = m_store->groups().constBegin(); group != m_store->groups().constEnd(); ++group)
        for (auto key = group->constBegin(); key != group->constEnd(); ++key)
            if (isSecret(key.key(), key.value()))
                secrets.append({ { key.key(), group.key() }, key.value() });
    m_store->clear();
    for (auto const& secret : secrets)
        m_store->set(secret.first.first, secret.first.second, secret.second);
    // Runs after the secrets are back. Local entries that are neither secret nor in the service's
    // copy are gone from here on.
    m_store->unserialize(a_text, true);
}

// Chooses by version. With local version 4, a service version of 4 merges the copy and uploads if
// the file was not in step; 5 takes the newer copy; 3 replaces the local settings except for the
// secrets. The last two leave the file marked as in step.
void CZylServerController::loadFromServer(QPair<int, QString> const& a_copy)
{
    int const version = a_copy.first;
    LOG_DEBUG << L"С сервера загружена настрока " << m_name << L" версии " << version;
    int const local = m_fileController->version();
    try {
        if (version == local) {
            m_store->unserialize(a_copy.second, false);
            // Read before either modify call, so that the upload decision and the mark given to
            // the file rest on the same answer.
            bool const inStep = m_fileController->inStep();
            if (!inStep)
                modify();
            m_fileController->modify(inStep);
        } else {
            if (version < local) {
                LOG_ERROR << L"Не может быть чтоб локальная версия была больше серверно";
                replaceByServerCopy(a_copy.second);
            } else {
                m_store->unserialize(a_copy.second, true);
            }
            m_fileController->modify(true);
        }
    } catch (sequence::exception const& error) {
        unserializeSettingsError(error);
    }
    // Reached after a handled parse error as well, so the next save sends the version the service
    // really holds. An error that is thrown on skips it.
    m_fileController->setVersion(version);
}

// An unreadable copy is treated like a local change: both controllers are marked, so the local
// settings are due to be written over the broken copy. Any other error goes on to the caller.
void CZylServerController::unserializeSettingsError(sequence::exception const& a_error)
{
    LOG_ERROR << L"Ошибка десериализации настроек";
    if (!is<UnserializeError>(a_error))
        throw a_error;
    modify();
    m_fileController->modify(false);
}

// Having no copy on the service is a normal start, not a failure. Version 0 is recorded and will
// be sent with the first save. Any other error goes on to the caller.
void CZylServerController::loadFromServerFailed(sequence::exception const& a_error)
{
    if (!is<NZylServer::SettingNotFoundError>(a_error))
        throw a_error;
    LOG_DEBUG << L"Не найдена на сервере настройка " << m_name << L". Это нормально";
    m_fileController->setVersion(0);
    m_fileController->modify(false);
}

sequence::deferred_result<void> CZylServerController::save()
{
    LOG_DEBUG << L"Запись на сервер настройки " << m_name;
    if (!m_server)
        return sequence::makeResult();
    QString const text = serialize(withoutSecrets(m_store->groups()), DocumentAttributes());
    // This is the version our settings are based on. The service can refuse it with
    // WrongSettingVersionError, which saveToServerFailed handles.
    int const version = m_fileController->version();
    LOG_TRACE << L"Текущая версия настройки " << version;
    QPointer<CZylServerController> self(this);
    Ptr<IZylServerPlugin> const server = m_server;
    Ptr<IZylAccount> const account = m_account;
    QString const name = m_name;
    auto const answer = call<int>([&] { return server->setSetting(account, name, version, text); });
    return sequence::node<void, int>(answer)
        .try_([self](int a_version) { sequence::guarded(self)->saveToServer(a_version); })
        .catch_([self](sequence::exception const& a_error) { sequence::guarded(self)->saveToServerFailed(a_error); });
}

// The service's answer is the version of the copy just stored. It has to be kept, because the next
// load compares with it and the next save sends it.
void CZylServerController::saveToServer(int a_version)
{
    LOG_DEBUG << L"На сервер записана настройка " << m_name << L" под версией " << a_version;
    m_fileController->modify(true);
    m_fileController->setVersion(a_version);
}

// A version conflict becomes SettingsMustReload, telling the caller to load before saving again.
// Other errors are passed on unchanged.
void CZylServerController::saveToServerFailed(sequence::exception const& a_error)
{
    LOG_ERROR << L"Не удалось на сервер записана настройка " << m_name << L": "
              << QString::fromUtf8(a_error.get() ? a_error.get()->what() : "");
    if (is<NZylServer::WrongSettingVersionError>(a_error))
        throw_exception(new SettingsMustReload());
    throw a_error;
}

} // namespace NSettings
