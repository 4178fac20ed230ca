/*
 * Checks a settings plug-in from start to close on fake kernel objects: defaults, the shared and
 * the per-account layer, signals, the proxy, accounts coming and going, and sealed passwords. A
 * test acts through the plug-in's setters or emits the fake account manager's signals, then looks
 * at values, signals or the file on disk. Tests that use an account call setupInterconnections()
 * before the account is created. Changes reach the disk with a delay, so a test that reads the
 * shared file closes the plug-in first.
 */
#include "fakes/pluginworld.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/sequence/chain.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

using namespace NSettings;

// The plug-in's signals in the order they came, as "name key group".
class CSignalLog
{
public:
    // All three signals feed one list, which keeps the order between them; a separate QSignalSpy
    // for each would lose it.
    explicit CSignalLog(CSettingsPlugin* a_plugin)
    {
        QObject::connect(a_plugin, &CSettingsPlugin::settingChanged,
            [this](QString const& a_key, QString const& a_group, QVariant const&) { add("changed", a_key, a_group); });
        QObject::connect(a_plugin, &CSettingsPlugin::updateSharedSetting,
            [this](QString const& a_key, QString const& a_group) { add("shared", a_key, a_group); });
        QObject::connect(a_plugin, &CSettingsPlugin::updateSetting,
            [this](QString const& a_key, QString const& a_group) { add("setting", a_key, a_group); });
    }

    // Empties the list as it returns it, so each check sees just the signals since the previous
    // take().
    QStringList take() { return std::exchange(m_entries, QStringList()); }

private:
    void add(char const* a_name, QString const& a_key, QString const& a_group)
    {
        // The arg() with several texts replaces them in one pass, so a key that contains %1 stays
        // as it is. An empty key and group leave two spaces at the end, as in "changed  ".
        m_entries.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(a_name), a_key, a_group));
    }

    QStringList m_entries;
};

// Closes the plug-in and waits for the outcome. close() gives a sequence that may finish later, so
// the event loop runs until one of the two handlers sets done. The result holds the error, or
// nothing when the plug-in closed.
std::optional<sequence::exception> closeFailure(CSettingsPlugin& a_plugin)
{
    std::optional<sequence::exception> failure;
    bool done = false;
    sequence::node<void, void>(a_plugin.close())
        .try_([&] { done = true; })
        .catch_([&](sequence::exception const& a_error) {
            failure = a_error;
            done = true;
        });
    EXPECT_TRUE(eventWait::until([&] { return done; }));
    return failure;
}

class SettingsPluginTest : public ::testing::Test
{
protected:
    CPluginWorld world;
    // Members are initialised in the order they are declared, so world has to stand before this
    // reference into it.
    CSettingsPlugin& plugin = *world.plugin;
};

TEST_F(SettingsPluginTest, InitRegistersTheDefaults)
{
    // The spies must exist before init(), which announces the defaults while it registers them.
    QSignalSpy changed(&plugin, &CSettingsPlugin::settingChanged);
    QSignalSpy shared(&plugin, &CSettingsPlugin::updateSharedSetting);
    ASSERT_TRUE(plugin.init());
    // Both layers emit settingChanged, but only the shared one emits updateSharedSetting. A new
    // shared default therefore raises both counts, and a new per-account default just the first.
    EXPECT_EQ(changed.count(), 51);
    EXPECT_EQ(shared.count(), 17);
    EXPECT_EQ(plugin.pluginInfo().value("name"), QVariant("settingsPlugin"));

    EXPECT_EQ(plugin.setting(NContactList::columnCount, NContactList::groupName), QVariant(2));
    EXPECT_EQ(plugin.setting(NContactList::sorting, NContactList::groupName), QVariant(0));
    EXPECT_EQ(plugin.setting(NNotification::gradientStart, NNotification::groupName),
        QVariant::fromValue(QColor(100, 100, 100)));
    EXPECT_EQ(plugin.sharedSetting(NMessageWindow::theme, NMessageWindow::groupName), QVariant("ZYL"));
    EXPECT_EQ(plugin.sharedSetting(NConnection::proxyPort, NConnection::groupName), QVariant("80"));
    EXPECT_EQ(plugin.sharedSetting(NSettings::NZylServer::serverTransport, NSettings::NZylServer::groupName),
        QVariant("tls"));
    // This key has no valid default, so nothing comes back until the user sets one.
    EXPECT_FALSE(plugin.setting(NKeys::antiBoss, NKeys::groupName).isValid());
    EXPECT_FALSE(plugin.setting(NMessageWindow::theme, NMessageWindow::groupName).isValid())
        << "the layers never fall back to each other";
}

TEST_F(SettingsPluginTest, SharedChangesEmitInOrderAndOnlyOnChange)
{
    CSignalLog log(&plugin);
    // Registering a default changes the visible value from invalid to 1, so it is announced like
    // any other change.
    plugin.registerSharedSetting("k", 1, "g");
    EXPECT_EQ(log.take(), (QStringList { "changed k g", "shared k g", "setting k g" }));

    plugin.setSharedSetting("k", 5, "g");
    EXPECT_EQ(log.take(), (QStringList { "changed k g", "shared k g", "setting k g" }));
    plugin.setSharedSetting("k", 5, "g");
    // The new default 2 is recorded silently behind the stored 5. The reset below brings it out:
    // going from 5 to 2 is a change and gives three signals, while a second reset finds 2 already
    // there and gives none.
    plugin.registerSharedSetting("k", 2, "g");
    EXPECT_TRUE(log.take().isEmpty()) << "an equal value and a hidden default change nothing";

    plugin.setSharedSettingToDefault("k", "g");
    EXPECT_EQ(log.take().size(), 3);
    EXPECT_EQ(plugin.sharedSetting("k", "g"), QVariant(2));
    plugin.setSharedSettingToDefault("k", "g");
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SettingsPluginTest, PerAccountValuesFollowTheActiveAccount)
{
    CSignalLog log(&plugin);
    plugin.setupInterconnections();
    plugin.registerSetting("k", 1, "g");
    EXPECT_EQ(log.take(), (QStringList { "changed k g", "setting k g" }));
    plugin.setSetting("k", 3, "g");
    EXPECT_TRUE(log.take().isEmpty()) << "no account is active";
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(1));

    Ptr<CFakeZylAccount> const account = world.login();
    // Drops whatever the login itself announced.
    log.take();
    // The stored 1 equals the default but is an explicit choice: when the default moves to 7
    // below, the account keeps its 1.
    plugin.setSetting("k", 1, "g");
    EXPECT_EQ(log.take(), (QStringList { "changed k g", "setting k g" })) << "a value equal to the default is kept";
    plugin.registerSetting("k", 7, "g");
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(1));
    EXPECT_FALSE(plugin.sharedSetting("k", "g").isValid());

    // The fake's signal and its active account are separate, so the test has to do both steps.
    // Once both are done, the value falls back to the current default, 7.
    emit world.accounts->zylAccountDeactivated(account);
    world.accounts->active = nullptr;
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(7));
}

// The sign-on of a profile runs the message filters before the account
// becomes active: they must see the profile's own values, not the defaults.
TEST_F(SettingsPluginTest, AZylAccountSigningOnIsReadBeforeItBecomesActive)
{
    plugin.setupInterconnections();
    plugin.registerSetting("k", true, "g");
    QString const storage = world.core->storage + "me/";
    ASSERT_TRUE(QDir().mkpath(storage));
    QFile file(storage + "setting.xml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The stored value is the opposite of the default, so each read below shows which of the two
    // was used.
    file.write("<settings><group name=\"g\"><setting><name>k</name><value><boolean>0</boolean></value></setting>"
               "</group></settings>");
    file.close();

    // Built by hand because login() would make the account active at once and skip the state under
    // test.
    Ptr<CFakeZylAccount> const account = _new_ptr(new CFakeZylAccount(storage, "zyl://me"));
    emit world.accounts->zylAccountCreated(account);
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(false)) << "the profile signing on";
    plugin.setSetting("k", true, "g");
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(false)) << "nothing is written before the account is active";

    // The manager names the account as active before the signal goes out, so a slot that asks the
    // manager already finds it.
    world.accounts->active = account;
    emit world.accounts->zylAccountActivated(account);
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(false));
    emit world.accounts->zylAccountDeactivated(account);
    world.accounts->active = nullptr;
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(true)) << "a signed-off account is no longer read";

    // Created and then removed with no activation in between, as when a sign-on fails.
    emit world.accounts->zylAccountCreated(account);
    emit world.accounts->zylAccountRemoved(account);
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(true)) << "nor one whose sign-on failed";
}

TEST_F(SettingsPluginTest, StoreReadsAnnounceEverything)
{
    plugin.setupInterconnections();
    Ptr<CFakeZylAccount> const account = world.login();
    CSignalLog log(&plugin);
    plugin.zylAccountSettings(account)->store()->unserialize(QStringLiteral("<settings/>"), true);
    // An empty key and group stand for the whole store, and even an empty document is announced.
    // The store belongs to an account, so updateSharedSetting stays silent.
    EXPECT_EQ(log.take(), (QStringList { "setting  ", "changed  " }));
}

TEST_F(SettingsPluginTest, ResetEmptiesSharedAndActiveStores)
{
    plugin.setupInterconnections();
    world.login();
    plugin.registerSharedSetting("s", 1, "g");
    plugin.setSharedSetting("s", 2, "g");
    // This key gets no default, unlike the shared one above.
    plugin.setSetting("a", 3, "g");
    CSignalLog log(&plugin);
    plugin.setAllSettingsToDefault();
    EXPECT_EQ(log.take(), (QStringList { "changed  ", "shared  ", "setting  " }));
    // A reset removes stored values and leaves the defaults: the shared key goes from 2 back to 1,
    // and the account's key, which has no default, becomes invalid.
    EXPECT_EQ(plugin.sharedSetting("s", "g"), QVariant(1));
    EXPECT_FALSE(plugin.setting("a", "g").isValid());
}

// A port as the setting's text and the number the proxy ends up with.
struct ProxyCase
{
    char const* port;
    int expected;
};

TEST_F(SettingsPluginTest, ProxyFollowsTheConnectionSettings)
{
    ASSERT_TRUE(plugin.init());
    EXPECT_EQ(plugin.proxyInfo().type(), QNetworkProxy::NoProxy);

    plugin.setSharedSetting(NConnection::isProxyEnabled, true, NConnection::groupName);
    // Login and password are stored while authentication is still off, so the empty user below is
    // due to the switch and not to missing data.
    plugin.setSharedSetting(NConnection::proxyLogin, QStringLiteral("user"), NConnection::groupName);
    plugin.setSharedSetting(NConnection::proxyPassword, QStringLiteral("pw"), NConnection::groupName);
    QNetworkProxy proxy = plugin.proxyInfo();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), QString()) << "until the user names a host";
    EXPECT_EQ(proxy.port(), 80);
    EXPECT_TRUE(proxy.user().isEmpty()) << "authentication is off";

    // The port is kept as text and ends up as a 16-bit number. A fraction is cut off, text without
    // a number gives 0, and values out of range wrap: 70000 - 65536 = 4464, and -1 becomes 65535.
    for (ProxyCase const& c : { ProxyCase { "8080", 8080 }, ProxyCase { "80.9", 80 }, ProxyCase { "abc", 0 },
             ProxyCase { "70000", 4464 }, ProxyCase { "-1", 65535 } }) {
        SCOPED_TRACE(c.port);
        plugin.setSharedSetting(NConnection::proxyPort, QString::fromLatin1(c.port), NConnection::groupName);
        EXPECT_EQ(plugin.proxyInfo().port(), c.expected);
    }

    plugin.setSharedSetting(NConnection::isProxyAuthenticationEnabled, true, NConnection::groupName);
    plugin.setSharedSetting(NConnection::proxyType, 1, NConnection::groupName);
    proxy = plugin.proxyInfo();
    EXPECT_EQ(proxy.type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(proxy.user(), QStringLiteral("user"));
    EXPECT_EQ(proxy.password(), QStringLiteral("pw"));

    // Clears older records so that the single warning counted below belongs to the unknown type.
    logRecords().take();
    plugin.setSharedSetting(NConnection::proxyType, 7, NConnection::groupName);
    EXPECT_EQ(plugin.proxyInfo().type(), QNetworkProxy::NoProxy) << "an unknown type must not stop the program";
    EXPECT_EQ(logRecords().take(mlog::LL_WARN).size(), 1u);
}

TEST_F(SettingsPluginTest, CloseWaitsForTheOtherPlugins)
{
    ASSERT_TRUE(plugin.init());
    // Leaves a change waiting to be written, which lets the file show whether close() got as far
    // as flushing.
    plugin.setSharedSetting("k", 1, "g");
    // The plug-in is in the manager's list itself and must not wait for its own end. The other
    // entries hold it back, and with the plug-in alone in the list the second close goes through.
    world.manager->registered = { world.plugin, world.server, world.server };
    std::optional<sequence::exception> const failure = closeFailure(plugin);
    ASSERT_TRUE(failure);
    // The cast tells a request to wait from a real failure, as both arrive through the same error
    // path.
    auto const* wait = dynamic_cast<PluginWaitCloseOther const*>(failure->get());
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->info().startsWith(QLatin1String("this plugin wait close some other plugin")));
    EXPECT_TRUE(world.sharedFile().isEmpty()) << "nothing is stopped yet";

    world.manager->registered = { world.plugin };
    EXPECT_FALSE(closeFailure(plugin));
    EXPECT_TRUE(world.sharedFile().contains("<name>k</name>")) << "pending changes are flushed";
}

TEST_F(SettingsPluginTest, RemovedAccountIsNeverWrittenAgain)
{
    plugin.setupInterconnections();
    Ptr<CFakeZylAccount> const account = world.login();
    // Fetched while the account is known; after the removal the plug-in returns a null pointer for
    // it.
    ZylAccountSettingsPtr const settings = plugin.zylAccountSettings(account);
    // Short intervals bring a delayed write within the waits of this test.
    settings->fileController()->setIntervals(20, 20);
    QTest::qWait(20);
    plugin.setSetting("k", 1, "g");
    emit world.accounts->zylAccountRemoved(account);
    // No event loop runs between the removal and this check, so the flush has to happen inside the
    // signal.
    QString const path = account->storagePath() + "setting.xml";
    ASSERT_TRUE(QFile::exists(path)) << "the pending change was flushed";
    // With the file gone, any later write would show by bringing it back.
    ASSERT_TRUE(QFile::remove(path));

    // The fake manager was not told to drop its active account, so the plug-in itself must refuse
    // this write.
    plugin.setSetting("k", 2, "g");
    QTest::qWait(80);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(plugin.zylAccountSettings(account));
}

// A new account's settings wait for its login on the service before they
// ask for the service's copy, which no connection could answer earlier.
TEST_F(SettingsPluginTest, AccountSettingsAskTheServiceOnceTheAccountHasLoggedInThere)
{
    plugin.setupInterconnections();
    Ptr<CFakeZylAccount> const account = world.login();
    // Runs queued calls, so that a count of 0 means no request was made and not that one is still
    // waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(world.server->getCalls, 0);

    emit world.server->connectionReady(account);
    QCoreApplication::processEvents();
    EXPECT_EQ(world.server->getCalls, 1);
}

TEST_F(SettingsPluginTest, RecreatedAccountKeepsThePendingChanges)
{
    plugin.setupInterconnections();
    Ptr<CFakeZylAccount> const account = world.login();
    QTest::qWait(10);
    plugin.setSetting("k", 4, "g");
    // The same account is announced again while the 4 may not be on disk yet. Settings read afresh
    // from the file alone would lose it.
    emit world.accounts->zylAccountCreated(account);
    plugin.resetActiveSettings();
    QTest::qWait(10);
    // QVariant compares numbers after conversion, so this checks the value and holds whether it
    // comes from memory or from the file.
    EXPECT_EQ(plugin.setting("k", "g"), QVariant(qlonglong(4)));
}

TEST_F(SettingsPluginTest, ProxyPasswordIsKeptSealed)
{
    ASSERT_TRUE(plugin.init());
    QTest::qWait(10);
    plugin.setSharedSetting(NConnection::proxyPassword, QStringLiteral("s3cret"), NConnection::groupName);
    // Callers get the plain password; the sealed form shows in the file.
    EXPECT_EQ(plugin.sharedSetting(NConnection::proxyPassword, NConnection::groupName), QVariant("s3cret"));
    QSignalSpy changed(&plugin, &CSettingsPlugin::settingChanged);
    // Sealing the same text twice gives two different results, so an equal password can be noticed
    // only by comparing the opened texts.
    plugin.setSharedSetting(NConnection::proxyPassword, QStringLiteral("s3cret"), NConnection::groupName);
    EXPECT_EQ(changed.count(), 0) << "the same password is no change";

    world.manager->registered = { world.plugin };
    // Called for its flush: with no other plug-in registered, closing writes the pending changes.
    closeFailure(plugin);
    QByteArray const file = world.sharedFile();
    EXPECT_FALSE(file.contains("s3cret"));
    EXPECT_TRUE(file.contains("zylsecret:1:"));
}

TEST_F(SettingsPluginTest, PlainPasswordsAreReadAndSealed)
{
    QFile file(world.core->storage + localSettingFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two passwords lie in the file unsealed, in different groups, so the test covers more than
    // the proxy's key.
    file.write("<settings><group name=\"connection\"><setting><name>ProxyPassword</name>"
               "<value><string>old plain</string></value></setting></group>"
               "<group name=\"startup\"><setting><name>default password</name>"
               "<value><string>b2kuDVWwb2M0CM==</string></value></setting></group></settings>");
    file.close();

    ASSERT_TRUE(plugin.init());
    QTest::qWait(10);
    EXPECT_EQ(plugin.sharedSetting(NConnection::proxyPassword, NConnection::groupName), QVariant("old plain"));
    // A value that looks encoded is handed out exactly as the file has it.
    EXPECT_EQ(plugin.sharedSetting(NStartUp::password, NStartUp::groupName), QVariant("b2kuDVWwb2M0CM=="));
    world.manager->registered = { world.plugin };
    closeFailure(plugin);
    EXPECT_FALSE(world.sharedFile().contains("old plain"));
    EXPECT_FALSE(world.sharedFile().contains("b2kuDVWwb2M0CM=="));
    // One seal for each of the two passwords, made without either being set again.
    EXPECT_EQ(world.sharedFile().count("zylsecret:1:"), 2);
}

TEST_F(SettingsPluginTest, UnreachableKeyStoreDropsThePasswordWithAnError)
{
    // The cipher owns the store, and the world keeps a plain pointer to it so that a test can
    // switch it off.
    world.keyStore->reachable = false;
    ASSERT_TRUE(plugin.init());
    logRecords().take();
    plugin.setSharedSetting(NConnection::proxyPassword, QStringLiteral("pw"), NConnection::groupName);
    // A password that cannot be sealed is dropped rather than stored in plain, and the logged
    // error is the trace it leaves.
    EXPECT_EQ(plugin.sharedSetting(NConnection::proxyPassword, NConnection::groupName), QVariant(""));
    EXPECT_FALSE(logRecords().take(mlog::LL_ERROR).empty());
}

// Smart objects are deleted from the event loop.
void deleteReleased()
{
    // The null receiver covers the objects of the whole thread. The event type is named because
    // processEvents() leaves deferred deletions alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(QuickSettingsTest, PointsAtThePluginWhileItLives)
{
    // Plug-ins of earlier tests may still be waiting for deletion and would be found here.
    deleteReleased();
    EXPECT_EQ(quickSettings()->plugin(), nullptr);
    {
        CPluginWorld world;
        // The cast brings the pointer to the interface type, so that both sides are compared as
        // the same base.
        EXPECT_EQ(quickSettings()->plugin(), static_cast<ISettingsPlugin*>(world.plugin.get()));
    }
    // The end of the world only releases the plug-in; its deletion has to run before the pointer
    // is checked.
    deleteReleased();
    EXPECT_EQ(quickSettings()->plugin(), nullptr);
}

} // namespace
