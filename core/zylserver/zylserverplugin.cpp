/*
 * Keeps at most one connection per zyl account in m_connections and passes the callers' requests
 * on to it, while serving as the host that the connections call back. First connect creates,
 * stores and opens the connection; login then runs the chatback attempt and hands its cookie to
 * the same connection. The bot filter made in setupInterconnections serves these attempts, and the
 * bots it knows are kept in the settings. Reads of settings are tracked by account id, so that an
 * oversized answer can delay the account's next connections.
 */
#include "zylserverplugin.h"

#include "botauthorizationfilter.h"
#include "buddieslog.h"
#include "callerrors.h"
#include "pluginerrors.h"
#include "zylserverconnection.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/kernelpluginfactories.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QVariantList>
#include <QVariantMap>

namespace NZylServer {

namespace {

// loadBots and saveBots share these keys of the stored list; with changed keys, loadBots would
// skip the entries saved before.
QString const kBotUin = QStringLiteral("uin");
QString const kBotProtocol = QStringLiteral("protocol");

// Used for the logs: a null account, which a connection may have, gives an empty string instead of
// being dereferenced.
std::wstring accountId(Ptr<IZylAccount> const& a_account)
{
    return a_account ? a_account->id().toStdWString() : std::wstring();
}

} // namespace

CZylServerPlugin::CZylServerPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    tags()->set_tag(L"plugin", L"zyl-server");
    LOG_DEBUG << L"construct";
    // Registered so that Qt can copy these types into queued signal calls and find them by name.
    qRegisterMetaType<zyl::TalkersSet>("zyl::TalkersSet");
    qRegisterMetaType<zyl::Conversation>("zyl::Conversation");
    qRegisterMetaType<zyl::Message>("zyl::Message");
}

CZylServerPlugin::~CZylServerPlugin() = default;

bool CZylServerPlugin::init()
{
    setPropertyValue(QStringLiteral("name"), NPluginNames::zylServer, QString::fromLatin1(pluginInfoProperties));
    return CPlugin::init();
}

// The bot filter does not exist until this runs, which is why the later methods that use it test
// it first. It is made and given the stored bots even when there is no core or message pool.
void CZylServerPlugin::setupInterconnections()
{
    m_botFilter = _new_ptr(new CBotAuthorizationFilter);
    if (Ptr<IZylCore> const kernel = core()) {
        if (Ptr<IMessagePool> const pool = kernel->messagePool())
            pool->addIncomingFilter(m_botFilter);
    }
    m_botFilter->addKnownBots(loadBots());
}

sequence::deferred_result<void> CZylServerPlugin::close()
{
    // A connection may report connectionClosed while it is being closed.
    QMap<Ptr<IZylAccount>, Ptr<CZylServerConnection>> const connections = m_connections;
    // The loop walks the copy: connectionClosed erases from m_connections, which would invalidate
    // an iterator over it. The copy also keeps the connections alive until their close returns.
    for (Ptr<CZylServerConnection> const& connection : connections)
        connection->close();
    return CPlugin::close();
}

Ptr<CZylServerConnection> CZylServerPlugin::makeConnection(Ptr<IZylAccount> const& a_account)
{
    return _new_ptr(new CZylServerConnection(_this_ptr<IZylServerConnectionHost>(this)))->init(a_account);
}

// Takes the place of an earlier connection of the account: its entry is removed first, so a
// failure while building leaves no entry rather than the old one. The new one is stored last, when
// its signals are already connected.
void CZylServerPlugin::createConnection(Ptr<IZylAccount> const& a_account)
{
    ZYL_ASSERT(a_account);
    m_connections.remove(a_account);
    Ptr<CZylServerConnection> const newConnection = makeConnection(a_account);
    ZYL_ASSERT(QObject::connect(newConnection->getQObject(), SIGNAL(ready()), this, SIGNAL(ready())));
    // What waits for the service's copy of the account's data may ask now.
    ZYL_ASSERT(QObject::connect(newConnection.get(), &CZylServerConnection::authorized, this,
        [this, a_account] { emit connectionReady(a_account); }));
    // With this as the context object, Qt cuts the signal link when the plug-in is destroyed, so
    // the lambda does not run on a dead plug-in.
    ZYL_ASSERT(QObject::connect(
        newConnection.get(), &CZylServerConnection::loginLost, this, [this, a_account] { emit loginLost(a_account); }));
    m_connections.insert(a_account, newConnection);
}

// The new connection is not put in m_connections, so the calls that look one up by account do not
// find it, and the caller must keep it.
Ptr<IZylServerConnection> CZylServerPlugin::newConnection(Ptr<IZylAccount> const& a_account)
{
    return makeConnection(a_account);
}

Ptr<IZylServerConnection> CZylServerPlugin::newConnection()
{
    return makeConnection(Ptr<IZylAccount>());
}

// Throws ConnectionNotFoundError, with the account id or an empty string, when there is no entry.
// Using constFind tells a missing entry from a stored null pointer; the null is returned as it is
// and left to checkConnectionExist.
Ptr<CZylServerConnection> CZylServerPlugin::connection(Ptr<IZylAccount> const& a_account) const
{
    auto const found = m_connections.constFind(a_account);
    if (found == m_connections.constEnd()) {
        // The service's connection of an account goes while the service is
        // away and comes back with it: the caller learns of it from the error.
        LOG_WARN << L"Нет соединения со службой Zyl для Zyl-аккаунта " << accountId(a_account);
        throw_exception(new ConnectionNotFoundError(a_account ? a_account->id() : QString()));
    }
    return found.value();
}

// Two failures are told apart: connection() throws by itself for a missing entry, and a stored
// null pointer gives pluginError here. After this call the result of connection() can be
// dereferenced.
void CZylServerPlugin::checkConnectionExist(Ptr<IZylAccount> const& a_account) const
{
    if (!connection(a_account)) {
        LOG_ERROR << L"Пустое соединение со службой Zyl для Zyl-аккаунта " << accountId(a_account);
        throw new notification::CError(pluginError);
    }
}

// Searches by connection, not by account, so a late report from a connection that has been
// replaced finds nothing and leaves the new one in place. The method returns right after the
// erase, since that invalidates the iterator.
void CZylServerPlugin::connectionClosed(Ptr<CZylServerConnection> const& a_connection)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it.value() == a_connection) {
            m_connections.erase(it);
            return;
        }
    }
}

bool CZylServerPlugin::isConnected(Ptr<IZylAccount> const&)
{
    return false;
}

// value() gives a null pointer for an unknown account, so the answer is false where connection()
// would throw.
bool CZylServerPlugin::isAuthorize(Ptr<IZylAccount> const& a_account)
{
    Ptr<CZylServerConnection> const found = m_connections.value(a_account);
    return found && found->isAuthorized();
}

bool CZylServerPlugin::isReadyHistorySync(Ptr<IZylAccount> const& a_account) const
{
    Ptr<CZylServerConnection> const found = m_connections.value(a_account);
    // Authorised connections keep their login through reconnections; their
    // history answers only while a stream is up.
    return found && found->isAuthorized() && found->isStreaming();
}

int CZylServerPlugin::getHistorySyncLimit(Ptr<IZylAccount> const& a_account) const
{
    return isReadyHistorySync(a_account) ? kHistorySyncLimit : 0;
}

sequence::deferred_result<void> CZylServerPlugin::connect(Ptr<IZylAccount> const& a_account)
{
    LOG_INFO << L"Создать соедиение для ЗЫЛ аккаунта " << accountId(a_account);
    createConnection(a_account);
    checkConnectionExist(a_account);
    return connection(a_account)->connectToServer();
}

sequence::deferred_result<void> CZylServerPlugin::disconnect(Ptr<IZylAccount> const& a_account)
{
    // Done once the connection is told to go (or there was none); the
    // caller has nothing to wait for.
    Ptr<CZylServerConnection> const found = m_connections.take(a_account);
    // The entry is already out of the map, so a connectionClosed that comes during this call finds
    // nothing to erase, and found keeps the connection alive meanwhile.
    if (found)
        found->disconnectFromServer();
    return sequence::makeResult();
}

// Two steps: chatbackAuthorize gives the account and the cookie, then the connection's login uses
// that pair. The lambda holds the connection itself, so the cookie goes to the one that asked for
// it even if m_connections has changed meanwhile.
sequence::deferred_result<void> CZylServerPlugin::login(
    Ptr<IZylAccount> const& a_account, QSet<Ptr<IAccount>> const& a_accounts)
{
    LOG_INFO << L"Пытаемся авторизоваться на ЗЫЛ сервере для зыл аккаунта " << accountId(a_account)
             << L" используя аккаунты " << logForm(a_accounts);
    checkConnectionExist(a_account);
    Ptr<CZylServerConnection> const found = connection(a_account);
    return sequence::node<void, QPair<Ptr<IAccount>, QString>>(found->chatbackAuthorize(a_accounts))
        .dtry_([found](QPair<Ptr<IAccount>, QString> const& a_cookie) { return found->login(a_cookie); });
}

sequence::deferred_result<QSet<AccountBuddy>> CZylServerPlugin::getIdentity(Ptr<IZylAccount> const& a_account)
{
    LOG_INFO << L"Запрос identity для зыл аккаунта " << accountId(a_account);
    checkConnectionExist(a_account);
    return connection(a_account)->getIdentity();
}

sequence::deferred_result<QPair<int, QString>> CZylServerPlugin::getSetting(
    Ptr<IZylAccount> const& a_account, QString const& a_name)
{
    LOG_INFO << L"Запрос setting " << a_name.toStdWString() << L"для зыл аккаунта " << accountId(a_account);
    checkConnectionExist(a_account);
    QString const id = a_account ? a_account->id() : QString();
    // Noted only after the check, so a missing connection leaves no name behind. The list may hold
    // a name twice: two reads of x make [x, x], and the end of one leaves [x], as removeOne takes
    // out a single entry. streamPastBound uses this list to learn what was being read.
    m_readsUnderWay[id].append(a_name);
    return sequence::node<void, QPair<int, QString>>(connection(a_account)->getSetting(a_name))
        .try_([this, id, a_name](QPair<int, QString> const& a_setting) {
            m_readsUnderWay[id].removeOne(a_name);
            // Only a successful read is reported to the back-off; the error path takes the name
            // out and passes the error on.
            m_readBackoff.read(id, a_name);
            return a_setting;
        })
        .catch_([this, id, a_name](sequence::exception const& a_error) -> QPair<int, QString> {
            m_readsUnderWay[id].removeOne(a_name);
            throw a_error;
        });
}

sequence::deferred_result<int> CZylServerPlugin::setSetting(
    Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QString const& a_text)
{
    return postSetting(a_account, a_name, a_version, a_text);
}

// A json::CTextSource needs fromValue to travel in a QVariant, while the string of setSetting
// converts by itself; both then share postSetting.
sequence::deferred_result<int> CZylServerPlugin::setSettingText(
    Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, json::CTextSource const& a_text)
{
    return postSetting(a_account, a_name, a_version, QVariant::fromValue(a_text));
}

sequence::deferred_result<int> CZylServerPlugin::postSetting(
    Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QVariant const& a_text)
{
    LOG_INFO << L"Отправка setting " << a_name.toStdWString() << L" для зыл аккаунта " << accountId(a_account);
    checkConnectionExist(a_account);
    return connection(a_account)->setSetting(a_name, a_version, a_text);
}

sequence::deferred_result<void> CZylServerPlugin::delAccount(
    Ptr<IZylAccount> const& a_account, AccountBuddy const& a_buddy)
{
    checkConnectionExist(a_account);
    return connection(a_account)->delAccount(a_buddy);
}

// Only the cookie is sent on; the account in the pair is not used.
sequence::deferred_result<void> CZylServerPlugin::addAccount(
    Ptr<IZylAccount> const& a_account, QPair<Ptr<IAccount>, QString> const& a_cookie)
{
    checkConnectionExist(a_account);
    return connection(a_account)->addAccount(a_cookie.second);
}

// The history calls from here to postMessages rely on connection() alone to refuse an account
// without an entry. The login check is made by the connection.
sequence::deferred_result<zyl::Conversation> CZylServerPlugin::getConversation(
    Ptr<IZylAccount> const& a_account, quint64 a_id)
{
    return connection(a_account)->getConversation(a_id);
}

sequence::deferred_result<zyl::Message> CZylServerPlugin::getMessage(Ptr<IZylAccount> const& a_account, quint64 a_id)
{
    return connection(a_account)->getMessage(a_id);
}

// The first of a_period is its start and the second its end; when both are set and the end is not
// after the start, the connection answers with an empty list.
sequence::deferred_result<QList<zyl::Conversation>> CZylServerPlugin::queryConversation(
    Ptr<IZylAccount> const& a_account, QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period,
    int a_limit)
{
    return connection(a_account)->queryConversations(a_talkers, a_period.first, a_period.second, a_limit);
}

sequence::deferred_result<QList<zyl::Message>> CZylServerPlugin::fetchMessages(
    Ptr<IZylAccount> const& a_account, quint64 a_conversationId, bool a_idsOnly)
{
    return connection(a_account)->fetchMessages(a_conversationId, a_idsOnly);
}

sequence::deferred_result<QList<QPair<quint64, QList<quint64>>>> CZylServerPlugin::search(
    Ptr<IZylAccount> const& a_account, QSet<Buddy> const& a_talkers, QString const& a_pattern)
{
    return connection(a_account)->search(a_talkers, a_pattern);
}

sequence::deferred_result<quint64> CZylServerPlugin::postConversation(
    Ptr<IZylAccount> const& a_account, zyl::Conversation const& a_conversation)
{
    return connection(a_account)->postConversation(a_conversation);
}

sequence::deferred_result<void> CZylServerPlugin::updateConversation(
    Ptr<IZylAccount> const& a_account, zyl::Conversation const& a_conversation)
{
    return connection(a_account)->updateConversation(a_conversation);
}

sequence::deferred_result<QList<quint64>> CZylServerPlugin::postMessages(
    Ptr<IZylAccount> const& a_account, QList<zyl::Message> const& a_messages)
{
    return connection(a_account)->postMessages(a_messages);
}

Ptr<defer::defer_base> CZylServerPlugin::getAccounts(Ptr<IZylAccount> const& a_account) const
{
    return connection(a_account)->getAccounts();
}

Ptr<defer::defer_base> CZylServerPlugin::getInvite(Ptr<IZylAccount> const&)
{
    return defer::create_error();
}

Ptr<defer::defer_base> CZylServerPlugin::getInvitesCount(Ptr<IZylAccount> const&)
{
    return defer::create_error();
}

Ptr<defer::defer_base> CZylServerPlugin::delAccount(Ptr<IZylAccount> const&, zyl::Talker const&)
{
    return defer::create_error();
}

Ptr<defer::defer_base> CZylServerPlugin::addAccount(Ptr<IZylAccount> const&, Ptr<IAccount> const&)
{
    return defer::create_error();
}

// The answer is also 0 when the stored value is missing or not a number, since toInt gives 0 then.
int CZylServerPlugin::getCurrentClientId() const
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>();
    if (!settings)
        return 0;
    return settings->sharedSetting(::NSettings::NZylServer::clientId, ::NSettings::NZylServer::groupName).toInt();
}

void CZylServerPlugin::setCurrentClientId(int a_clientId)
{
    Ptr<IPluginManager> const manager = pluginManager();
    if (Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>())
        settings->setSharedSetting(::NSettings::NZylServer::clientId, a_clientId, ::NSettings::NZylServer::groupName);
}

// Reads the settings at each call, so a changed setting shows in the next result. Without a
// settings plug-in each key gives an invalid QVariant, which resolveEndpoint turns into an empty
// host, TLS and port 8001.
Endpoint CZylServerPlugin::endpoint() const
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>();
    Ptr<IZylCore> const kernel = core();
    Ptr<IImagePathResolver const> const paths = kernel ? kernel->imagePathResolver() : nullptr;
    return resolveEndpoint(
        [settings](QString const& a_key) {
            return settings ? settings->sharedSetting(a_key, ::NSettings::NZylServer::groupName) : QVariant();
        },
        paths ? paths->certificatesPath() : QString());
}

void CZylServerPlugin::addConnectionForChatbackAuthorize(
    Ptr<CZylServerConnection> const& a_connection, QSet<Ptr<IAccount>> const& a_accounts)
{
    if (m_botFilter)
        m_botFilter->addWaitingConnection(a_connection, a_accounts);
}

void CZylServerPlugin::removeConnectionForChatbackAuthorize(Ptr<CZylServerConnection> const& a_connection)
{
    if (m_botFilter)
        m_botFilter->removeWaitingConnection(a_connection);
}

// The merged set is saved, not just a_bots: saveBots replaces the stored list, so saving only the
// new bots would lose the earlier ones.
void CZylServerPlugin::addChatbackAuthorizeCookieBots(QSet<Buddy> const& a_bots)
{
    if (!m_botFilter)
        return;
    m_botFilter->addKnownBots(a_bots);
    saveBots(m_botFilter->knownBots());
}

QSet<Buddy> CZylServerPlugin::loadBots() const
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>();
    QSet<Buddy> bots;
    if (!settings)
        return bots;
    QVariant const stored
        = settings->sharedSetting(::NSettings::NZylServer::botList, ::NSettings::NZylServer::groupName);
    for (QVariant const& element : stored.toList()) {
        QVariantMap const bot = element.toMap();
        QString const uin = bot.value(kBotUin).toString();
        QString const network = bot.value(kBotProtocol).toString();
        // Skips damaged entries: an element that is not a map becomes an empty map, so both
        // strings are empty. One missing string is enough to leave the entry out.
        if (!uin.isEmpty() && !network.isEmpty())
            bots.insert(Buddy { uin, network });
    }
    return bots;
}

// Overwrites the stored list with one map per bot. A QSet has no fixed order, so the same bots may
// be stored in a different order.
void CZylServerPlugin::saveBots(QSet<Buddy> const& a_bots)
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>();
    if (!settings)
        return;
    QVariantList list;
    for (Buddy const& bot : a_bots)
        list.append(QVariantMap { { kBotUin, bot.uin }, { kBotProtocol, bot.net } });
    settings->setSharedSetting(::NSettings::NZylServer::botList, list, ::NSettings::NZylServer::groupName);
}

void CZylServerPlugin::streamPastBound(Ptr<CZylServerConnection> const& a_connection)
{
    Ptr<IZylAccount> const account = a_connection->zylAccount();
    if (!account)
        return;
    LOG_WARN << L"an answer of the service passed what is read for the zyl account " << accountId(account)
             << L": its next connections wait";
    // The back-off gets the names of the reads still under way, so the stream's end must be
    // reported before those reads fail and leave the list. The result decides whether the user is
    // told; the warning above is logged either way.
    if (!m_readBackoff.strike(account->id(), m_readsUnderWay.value(account->id())))
        return;
    notification::post(QCoreApplication::translate("NZylServer::CZylServerPlugin",
                           "Не удалось прочитать копию профиля с ZYL сервера: его ответ больше, чем может принять "
                           "программа. Попытки синхронизации будут всё реже."),
        QCoreApplication::translate("NZylServer::CZylServerPlugin", "Синхронизация"));
}

// Looks the wait up by account id, the same key that streamPastBound strikes with; without an
// account there is no wait.
std::chrono::milliseconds CZylServerPlugin::connectWait(Ptr<IZylAccount> const& a_account) const
{
    return a_account ? m_readBackoff.left(a_account->id()) : std::chrono::milliseconds(0);
}

} // namespace NZylServer

// The core must not be null, as it is dereferenced at once. The plug-in is already held by a Ptr
// when init runs.
Ptr<IZylServerPlugin> gCreateZylServerPlugin(Ptr<IZylCore> const& a_core)
{
    Ptr<NZylServer::CZylServerPlugin> const plugin
        = _new_ptr(new NZylServer::CZylServerPlugin(a_core->pluginManager()));
    plugin->init();
    return plugin;
}
