/*
 * Keeps the secrets of one account in memory and mirrors them to its file. Queries and changes
 * first go through load, which swaps the cache when the account differs; setSecret then edits the
 * cache and calls save, the sole caller of writeFile. m_changed links the two: load sets it when a
 * partly readable file should be rewritten, setSecret when a value differs, and a successful write
 * clears it. No empty value is ever cached, so an empty answer from getSecret means that there is
 * no such secret.
 */
#include "secretplugin.h"

#include "secretfile.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/secretpluginfactory.h>
#include <zyl/zylutils/damagedcopy.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace NSecretPlugin {

namespace {

QString const kAuthor = QStringLiteral("Weftline");
QString const kFileName = QStringLiteral("ss.scs");
char const kWaitText[] = "the secret plugin waits for the accounts plugin to close";
QFileDevice::Permissions const kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::wstring idOf(Ptr<IZylAccount const> const& a_zylAccount)
{
    return a_zylAccount->id().toStdWString();
}

} // namespace

CPlugin::CPlugin(Ptr<IPluginManager> const& a_manager, Environment a_environment)
    : ::CPlugin(a_manager)
    , m_environment(std::move(a_environment))
{
    // readSecrets and fileBytes rely on the cipher being there.
    ZYL_ASSERT(m_environment.cipher);
    tags()->set_tag(L"plugin", L"secret");
}

CPlugin::~CPlugin() = default;

bool CPlugin::init()
{
    if (!::CPlugin::init())
        return false;
    properties(QString::fromLatin1(pluginInfoProperties)).setValue(Value_Author, kAuthor);
    properties(QString::fromLatin1(pluginInfoProperties)).setValue(Value_Name, NPluginNames::secret);
    return true;
}

// The accounts plug-in's save at the close stores the passwords entered
// since its last one: the store closes after it.
sequence::deferred_result<void> CPlugin::close()
{
    Ptr<IPluginManager> const manager = pluginManager();
    // While the manager still returns the accounts plug-in, the close fails with this exception
    // and the base's close is not run, so the store can still take that plug-in's last setSecret
    // calls.
    if (manager && manager->_plugin(NPluginNames::accounts)) {
        LOG_INFO << L"secret plugin closes after the accounts plugin";
        return sequence::makeException<void>(
            sequence::exception(new PluginWaitCloseOther(kWaitText, QString::fromLatin1(kWaitText))));
    }
    return ::CPlugin::close();
}

QString CPlugin::secretPath(Ptr<IZylAccount const> const& a_zylAccount)
{
    return a_zylAccount->storagePath() + kFileName;
}

bool CPlugin::hasSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name) const
{
    load(a_zylAccount);
    bool const has = m_secrets.contains(a_name);
    LOG_TRACE << L"Проверить секрет " << a_name.toStdWString() << L":" << (has ? 1 : 0);
    return has;
}

QString CPlugin::getSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name) const
{
    load(a_zylAccount);
    LOG_TRACE << L"Получить секрет " << a_name.toStdWString();
    auto const found = m_secrets.find(a_name);
    return found == m_secrets.end() ? QString() : found->value;
}

void CPlugin::setSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name, QString const& a_value)
{
    load(a_zylAccount);
    LOG_TRACE << L"Сохранить секрет " << a_name.toStdWString();
    auto const found = m_secrets.find(a_name);
    if (a_value.isEmpty()) {
        if (found != m_secrets.end()) {
            m_secrets.erase(found);
            m_changed = true;
        }
    } else if (found == m_secrets.end() || found->value != a_value) {
        // The new entry has no sealed text, which makes fileBytes seal it. With "a" stored,
        // setting "a" again changes nothing, while setting "b" replaces both the value and its
        // sealed text.
        m_secrets.insert(a_name, Secret { a_value, QString() });
        m_changed = true;
    }
    // Called even when nothing changed here, because an earlier failed write or a partly readable
    // file may have left m_changed set.
    save();
}

void CPlugin::load(Ptr<IZylAccount const> const& a_zylAccount) const
{
    ZYL_ASSERT(a_zylAccount);
    LOG_TRACE << L"Запрос секретов для зыл аккаунта " << idOf(a_zylAccount);
    if (a_zylAccount == m_account)
        return;
    LOG_DEBUG << L"Чтение файла секретов для зыл аккаунта " << idOf(a_zylAccount);
    // readSecrets only inserts, so without this the previous account's secrets would mix with the
    // new ones. m_account is set after the read: an exception in between leaves no account marked
    // as loaded.
    clearCache();
    bool const rewrite = readFile(secretPath(a_zylAccount));
    m_account = a_zylAccount;
    // Nothing is written here: a rewrite that is due waits for the next setSecret.
    m_changed = rewrite;
    LOG_DEBUG << L"Чтение секретов для зыл аккаунта " << idOf(a_zylAccount) << L" завершена";
}

bool CPlugin::readFile(QString const& a_path) const
{
    QFile file(a_path);
    if (!file.exists())
        return false;
    bool const opened = file.open(QIODevice::ReadOnly);
    QByteArray const content = opened ? file.readAll() : QByteArray();
    file.close();
    // The call also fills m_secrets, and both outcomes decide below. Three sealed records of which
    // one does not open give two secrets and a count of 1: the file is copied and a rewrite is
    // due. If none opens, the file is moved aside. A file of zero bytes that opens is an ordinary
    // store without secrets, just as save writes it.
    int const unread = readSecrets(a_path, content);
    // A file that holds something yet gives no secret would be lost to
    // the next write: it goes aside first. One that gives some stays in
    // use: a copy keeps the records that do not open, and the file is due
    // to be written anew without them, so that the next start copies
    // nothing again.
    if (m_secrets.isEmpty() && (!opened || !content.isEmpty()))
        keepAside(a_path, false);
    else if (unread > 0)
        return keepAside(a_path, true);
    return false;
}

bool CPlugin::keepAside(QString const& a_path, bool a_readInPart) const
{
    QString const aside = a_readInPart ? utils::fs::keepDamagedCopy(a_path) : utils::fs::keepDamagedAside(a_path);
    if (aside.isEmpty()) {
        LOG_ERROR << L"the unreadable secret file " << a_path.toStdWString() << L" cannot be kept aside";
        return false;
    }
    LOG_WARN << L"the secret file " << a_path.toStdWString() << L" cannot be read: kept as " << aside.toStdWString();
    notification::post(QCoreApplication::translate("NSecretPlugin::CPlugin",
                           "Файл паролей профиля %1 был поврежден: сохраненные в нем пароли придется ввести "
                           "заново. Прежний файл сохранен в файле %2.")
                           .arg(QDir::toNativeSeparators(a_path), QDir::toNativeSeparators(aside)),
        QCoreApplication::translate("NSecretPlugin::CPlugin", "Ошибка"));
    return true;
}

int CPlugin::readSecrets(QString const& a_path, QByteArray const& a_content) const
{
    QByteArray const xml = decode(a_content);
    // Content without the marker ends here with a count of 0; readFile still notices it, since a
    // file that is not empty gave no secret.
    if (xml.isEmpty())
        return 0;
    LOG_DEBUG << L"Файл секретов для зыл аккаунта " << a_path.toStdWString() << L" прочитан и распознан";
    StoredSecrets const stored = readXml(xml);
    int unread = 0;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        bool const sealed = NSettings::CSecretCipher::isProtected(it.value());
        // A value of the plain form is taken as it is and sealed at the
        // next write; a sealed one that no key opens reads as empty.
        QString const value = sealed ? m_environment.cipher->reveal(it.value()) : it.value();
        // Only a sealed value can be empty here, since readXml drops records with an empty value.
        if (value.isEmpty()) {
            logBadRecord();
            ++unread;
            continue;
        }
        // The sealed text is kept with the value so that the next write reuses it instead of
        // sealing again.
        m_secrets.insert(it.key(), Secret { value, sealed ? it.value() : QString() });
    }
    return unread;
}

void CPlugin::save()
{
    LOG_TRACE << L"Запрос записи секретов для зыл аккаунта " << idOf(m_account);
    if (!m_changed)
        return;
    LOG_DEBUG << L"Запись файла секретов для зыл аккаунта " << idOf(m_account);
    QString const path = secretPath(m_account);
    QByteArray bytes;
    // With no secrets left, the byte array stays empty and the file is overwritten with zero
    // bytes, not deleted.
    if (m_secrets.isEmpty()) {
        LOG_DEBUG << L"Серкетов для zyl account'а " << idOf(m_account) << L" нету";
    } else if (!fileBytes(bytes)) {
        return;
    }
    if (!writeFile(path, bytes))
        return;
    if (!m_secrets.isEmpty()) {
        LOG_DEBUG << L"Записть файла секретов " << path.toStdWString() << L" завершена";
    }
    m_changed = false;
}

bool CPlugin::fileBytes(QByteArray& a_bytes)
{
    StoredSecrets stored;
    for (auto it = m_secrets.begin(); it != m_secrets.end(); ++it) {
        // Only entries without a sealed text go to the cipher. The result is stored in the cache,
        // so if another entry or the write fails later, the next attempt need not seal this one
        // again.
        if (it->sealed.isEmpty()) {
            std::optional<QString> const sealed = m_environment.cipher->protect(it->value);
            if (!sealed) {
                LOG_ERROR << L"the secrets of " << idOf(m_account) << L" cannot be sealed: the file is not written";
                return false;
            }
            it->sealed = *sealed;
        }
        stored.insert(it.key(), it->sealed);
    }
    a_bytes = code(writeXml(stored));
    return true;
}

bool CPlugin::writeFile(QString const& a_path, QByteArray const& a_bytes) const
{
    QSaveFile file(a_path);
    // The order counts: permissions are narrowed before content goes in, and commit, which
    // replaces the old file, is reached only when every byte was accepted. If an earlier step
    // fails, the old file stays as it was.
    bool const written = file.open(QIODevice::WriteOnly) && file.setPermissions(kOwnerOnly)
        && file.write(a_bytes) == a_bytes.size() && file.commit();
    if (!written) {
        LOG_ERROR << L"the secret file " << a_path.toStdWString() << L" is not written: "
                  << file.errorString().toStdWString();
    }
    return written;
}

void CPlugin::clearCache() const
{
    m_account = nullptr;
    m_secrets.clear();
    m_changed = false;
}

} // namespace NSecretPlugin

Ptr<ISecretPlugin> gCreateSecretPlugin(Ptr<IZylCore> const& a_core)
{
    NSecretPlugin::CPlugin::Environment environment;
    environment.cipher = NSettings::processSecretCipher(a_core->zylStoragePath());
    return _new_ptr<ISecretPlugin>(new NSecretPlugin::CPlugin(a_core->pluginManager(), std::move(environment)));
}
