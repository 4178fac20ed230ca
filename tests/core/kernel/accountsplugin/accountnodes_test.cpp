// Protocol account nodes with their marks, connection settings and
// passwords.
#include "cardnodes.h"
#include "fakes/storage_world.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "tree.h"
#include <weftline/logger/levels.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/secretcipher.h>

#include <gtest/gtest.h>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

// The "setting" nodes of the keys, in the node's order; the protocol's own
// defaults left out.
QString settingShapes(NSerialize::CNodePtr const& a_settings, QStringList const& a_keys)
{
    // Joins the shapes in node order, so an expectation checks the order of the settings as well
    // as their content.
    QStringList shapes;
    for (NSerialize::CNodePtr const& setting : *a_settings) {
        if (a_keys.contains(NAccountsPlugins::childText(setting, QStringLiteral("key"))))
            shapes << shape(setting);
    }
    return shapes.join(' ');
}

// Relies on the value being the first child of a setting node, ahead of its key. The account must
// already have a "settings" node. An absent key gives the text "missing", which no test stores, so
// it shows up plainly in a failed comparison.
QString storedSetting(NSerialize::CNodePtr const& a_account, QString const& a_key)
{
    for (NSerialize::CNodePtr const& setting : *a_account->value(QStringLiteral("settings"))) {
        if (NAccountsPlugins::childText(setting, QStringLiteral("key")) == a_key)
            return setting->first()->text();
    }
    return QStringLiteral("missing");
}

// Lists the tags in child order, which shape() would show only along with all the values.
QStringList accountChildTags(NSerialize::CNodePtr const& a_node)
{
    QStringList tags;
    for (NSerialize::CNodePtr const& child : *a_node)
        tags << child->tag();
    return tags;
}

// One world with two serializers: local writes the profile's own file and service writes the copy
// for the service, so a test can save the same accounts through both and compare the trees.
// loadInto() adds a third, which reads a tree back into the same world. The fake controller of the
// world supplies the sets of removed, new and loadable accounts that decide the marks.
class AccountNodesTest : public ::testing::Test
{
protected:
    AccountNodesTest()
        : world(disk)
        , local(world.serializer(NSerialize::LocalSerialize))
        , service(world.serializer(NSerialize::ServerSerialize))
    {
        // A chosen status reads back as itself.
        world.zylAccount->setStatus(ContactStatus::Online);
        local->skipLoad();
        service->skipLoad();
        // Messages from building the world are dropped, so a test that takes the log sees only its
        // own.
        logRecords().take();
    }

    NSerialize::CNodePtr accountsOf(CZylAccountSerailizator& a_serializer) const
    {
        return a_serializer.m_root->value(QStringLiteral("accounts"));
    }

    // A fresh serializer of the world loading the tree.
    bool loadInto(NSerialize::CNodePtr const& a_root, NSerialize::SerializeType a_type = NSerialize::LocalSerialize)
    {
        // Replaces the serializer of an earlier call. It stays in the fixture so that a test can
        // save the tree it has just loaded.
        loader = world.serializer(a_type);
        // The tree is shared, not copied. Node pointers a test already holds therefore show what a
        // later loader->save() changes.
        loader->m_root = a_root;
        return loader->load();
    }

    // Declared before world, which is built from it; members are constructed in the order of
    // declaration.
    StorageDisk disk;
    StorageWorld world;
    std::unique_ptr<CZylAccountSerailizator> local;
    std::unique_ptr<CZylAccountSerailizator> service;
    std::unique_ptr<CZylAccountSerailizator> loader;
};

TEST_F(AccountNodesTest, TwoAccountsGetNodesThatBeginWithTheirAddress)
{
    world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    world.addAccount(QStringLiteral("fakemail://"), QStringLiteral("a@fake.mail"));
    EXPECT_TRUE(local->save());
    NSerialize::CNodePtr const accounts = accountsOf(*local);
    ASSERT_EQ(accounts->size(), 2);
    for (NSerialize::CNodePtr const& account : *accounts) {
        SCOPED_TRACE(shape(account).toStdString());
        // Only the first four children have a fixed order here; what follows them is left open.
        EXPECT_EQ(accountChildTags(account).mid(0, 4), QStringList({ "id", "uin", "protocol", "network" }));
    }
    QString const saved = shape(local->m_root);
    // save() reports whether the tree changed. A second save with nothing new must return false
    // and leave the tree exactly as it was.
    EXPECT_FALSE(local->save());
    EXPECT_EQ(shape(local->m_root), saved);
}

TEST_F(AccountNodesTest, ARemovedAddressLeavesADeleteMarkThatCreatesNoAccount)
{
    AccountBuddy const removed { AccountUin(QStringLiteral("1002")), QStringLiteral("fake") };
    world.controller.removed.insert(removed);
    world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    EXPECT_TRUE(local->save());
    NSerialize::CNodePtr const accounts = accountsOf(*local);
    // The mark holds just the address, the network and the flag, with no id or protocol. It stands
    // after the nodes of the existing accounts.
    EXPECT_EQ(shape(accounts->last()), QStringLiteral("account(uin=1002 network=fake delete)"));
    EXPECT_FALSE(local->save()) << "an unchanged mark";
    service->save();
    EXPECT_FALSE(shape(accountsOf(*service)).contains(QStringLiteral("delete"))) << "marks stay local";

    // The set is emptied first, so finding the address in it after the load proves that the mark
    // was read from the tree.
    world.controller.removed.clear();
    ASSERT_TRUE(loadInto(local->m_root));
    EXPECT_TRUE(world.controller.removed.contains(removed));
    EXPECT_FALSE(world.zylAccount->accountById(QStringLiteral("fake://1002")));
}

TEST_F(AccountNodesTest, ALeftoverOfARemovedAddressShrinksToAMark)
{
    // The two nodes are put in by hand, as if an earlier save had written them. The world has no
    // accounts, so both are leftovers.
    NSerialize::CNodePtr const accounts = local->m_root->append(QStringLiteral("accounts"), QString());
    accounts->append(node(QStringLiteral("account"),
        { QStringLiteral("id=fake://1003"), QStringLiteral("uin=1003"), QStringLiteral("protocol=fake://"),
            QStringLiteral("network=fake"), QStringLiteral("caption=Старый") }));
    accounts->append(node(QStringLiteral("account"), { QStringLiteral("id=fake://1004"), QStringLiteral("uin=1004") }));
    // Only "1003" is recorded as removed. Its node loses id, protocol and caption and becomes a
    // mark, while "1004", which is neither an account nor a recorded removal, disappears.
    world.controller.removed.insert({ AccountUin(QStringLiteral("1003")), QStringLiteral("fake") });
    EXPECT_TRUE(local->save());
    EXPECT_EQ(shape(accounts), QStringLiteral("accounts(account(uin=1003 network=fake delete))"))
        << "the other leftover goes";
    EXPECT_FALSE(local->save());
}

TEST_F(AccountNodesTest, MarksOfTheLocalFileFollowTheController)
{
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    // The new accounts are kept by account id, unlike the removed ones, which are kept by address
    // and network.
    world.controller.newAccounts.insert(account->id());
    account->enable(false);
    local->save();
    service->save();
    // This pointer is held across the next save, so the checks below also show that the existing
    // node is updated in place.
    NSerialize::CNodePtr const node = accountsOf(*local)->first();
    EXPECT_TRUE(node->value(QStringLiteral("new")));
    EXPECT_TRUE(node->value(QStringLiteral("disable")));
    EXPECT_FALSE(accountsOf(*service)->first()->value(QStringLiteral("new")));
    EXPECT_FALSE(accountsOf(*service)->first()->value(QStringLiteral("disable")));

    world.controller.newAccounts.clear();
    account->enable(true);
    // Clearing both states takes both tags away, and that alone counts as a change.
    EXPECT_TRUE(local->save());
    EXPECT_FALSE(node->value(QStringLiteral("new")));
    EXPECT_FALSE(node->value(QStringLiteral("disable")));
}

TEST_F(AccountNodesTest, SettingsGoToTheLocalFileWithTheirFlagAndToTheServiceCopyWhenShared)
{
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    // The last argument marks a setting as local. "key1" is to stay on this computer and "key2"
    // may be shared.
    account->setSetting(QStringLiteral("key1"), QStringLiteral("value1"), true);
    account->setSetting(QStringLiteral("key2"), 42, false);
    local->save();
    service->save();
    QStringList const keys { QStringLiteral("key1"), QStringLiteral("key2") };
    EXPECT_EQ(settingShapes(accountsOf(*local)->first()->value(QStringLiteral("settings")), keys),
        QStringLiteral("setting(S=value1 key=key1 local) setting(I=42 key=key2)"));
    // The local setting is left out entirely instead of being sent with its flag.
    EXPECT_EQ(settingShapes(accountsOf(*service)->first()->value(QStringLiteral("settings")), keys),
        QStringLiteral("setting(I=42 key=key2)"));
    EXPECT_FALSE(local->save());
    EXPECT_FALSE(service->save());
}

TEST_F(AccountNodesTest, AStoredSettingReadsBackAndAnEqualOneIsNotSetAgain)
{
    struct Case
    {
        char const* name;
        QVariant value;
    };
    // The values cover the limits of the integer forms: 1099511627776 is 2 to the power 40 and
    // does not fit 32 bits, and 18446744073709551615 does not fit a signed 64-bit number. The -7
    // is held in 64 bits here although an int could hold it.
    Case const cases[] = {
        { "an int", 5190 },
        { "a 64-bit value", QVariant(qlonglong(1099511627776LL)) },
        { "an unsigned 64-bit value", QVariant(qulonglong(18446744073709551615ULL)) },
        { "a negative one", QVariant(qlonglong(-7)) },
        { "a text", QStringLiteral("сервер") },
        { "a bool", true },
    };
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    for (Case const& each : cases)
        account->setSetting(QString::fromLatin1(each.name), each.value, false);
    local->save();
    // Empties the account's settings, so the values compared below can only have come from the
    // tree.
    account->setSettingsHash({});
    ASSERT_TRUE(loadInto(local->m_root));
    // Taken after the load and before the save, so it shows whether saving unchanged values
    // rewrites a node.
    QString const before = shape(local->m_root);
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(account->setting(QString::fromLatin1(each.name)), each.value);
    }
    EXPECT_FALSE(loader->save()) << "values read back as narrower integers are no change";
    EXPECT_EQ(shape(local->m_root), before);
}

TEST_F(AccountNodesTest, TheProxyPasswordIsSealedLocallyAndNeverShared)
{
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    QString const secret = QStringLiteral("тайна");
    // Saved with the local flag off, so its absence from the service copy is due to the key itself
    // and not to the flag.
    account->setSetting(NZylNetwork::accountProxyPass, secret, false);
    local->save();
    service->save();
    QString const stored = storedSetting(accountsOf(*local)->first(), NZylNetwork::accountProxyPass);
    // Two checks are needed: the stored text has the sealed form, and it opens to the original
    // secret with the same cipher.
    EXPECT_TRUE(NSettings::CSecretCipher::isProtected(stored));
    EXPECT_EQ(disk.cipher->reveal(stored), secret);
    EXPECT_FALSE(shape(service->m_root).contains(NZylNetwork::accountProxyPass));
    EXPECT_FALSE(local->save()) << "the clear values are compared";

    // Without this the account would still hold the secret, and the load would prove nothing.
    account->setSettingsHash({});
    ASSERT_TRUE(loadInto(local->m_root));
    EXPECT_EQ(account->setting(NZylNetwork::accountProxyPass), QVariant(secret));
}

TEST_F(AccountNodesTest, APlainProxyPasswordOfAnOlderFileIsSealedAtTheNextSave)
{
    NSerialize::CNodePtr const root = node(QStringLiteral("zyl_account"));
    NSerialize::CNodePtr const accounts = root->append(QStringLiteral("accounts"), QString());
    NSerialize::CNodePtr const account = accounts->append(node(QStringLiteral("account"),
        { QStringLiteral("id=fake://1001"), QStringLiteral("uin=1001"), QStringLiteral("protocol=fake://"),
            QStringLiteral("network=fake") }));
    // The key is written out as it stands in a file. It must equal NZylNetwork::accountProxyPass,
    // by which the value is looked up below.
    account->append(QStringLiteral("settings"), QString())
        ->append(node(QStringLiteral("setting"), { QStringLiteral("S=старый"), QStringLiteral("key=proxyPassword") }));
    ASSERT_TRUE(loadInto(root));
    Ptr<IAccount> const loaded = world.zylAccount->accountById(QStringLiteral("fake://1001"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->setting(NZylNetwork::accountProxyPass), QVariant(QStringLiteral("старый")));
    // The password itself has not changed since the load. The save still counts as a change
    // because its stored form goes from plain to sealed, and the next save finds nothing to do.
    EXPECT_TRUE(loader->save());
    QString const stored = storedSetting(account, NZylNetwork::accountProxyPass);
    EXPECT_TRUE(NSettings::CSecretCipher::isProtected(stored));
    EXPECT_FALSE(loader->save());
}

TEST_F(AccountNodesTest, ThePasswordGoesToTheSecretStoreOrIsRemovedFromIt)
{
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    account->setPassword(QStringLiteral("пароль"));
    local->save();
    // A secret is kept under the pair of the Zyl account's id and the account's id, so equal
    // addresses in two profiles do not share one.
    auto const key = qMakePair(world.zylAccount->id(), QStringLiteral("fake://1001"));
    EXPECT_EQ(disk.secrets.value(key), QStringLiteral("пароль"));
    // Saving the service copy neither adds a second secret nor removes the one the local save
    // stored.
    service->save();
    EXPECT_EQ(disk.secrets.size(), 1);

    // The account still has its password in memory. Only the choice not to save it changes, and
    // the next local save deletes the stored entry.
    disk.doSavePassword = false;
    local->save();
    EXPECT_FALSE(disk.secrets.contains(key)) << "a password not to be remembered does not stay";
}

TEST_F(AccountNodesTest, ALoadReadsTheStoredPasswordAndLeavesOneWithoutASecret)
{
    Ptr<IAccount> const account = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    Ptr<IAccount> const other = world.addAccount(QStringLiteral("fake://"), QStringLiteral("1002"));
    // Gives both accounts a node to load from. It comes before the secret is inserted, because a
    // local save itself updates the secret store.
    local->save();
    disk.secrets.insert(qMakePair(world.zylAccount->id(), QStringLiteral("fake://1001")), QStringLiteral("старый"));
    other->setPassword(QStringLiteral("свой"));
    // The choice governs saving only: the load still reads a secret that is already in the store.
    disk.doSavePassword = false;
    ASSERT_TRUE(loadInto(local->m_root));
    EXPECT_EQ(account->password(), QStringLiteral("старый"));
    // "1002" has no stored secret, and the load must not replace its password with an empty one.
    EXPECT_EQ(other->password(), QStringLiteral("свой"));
}

TEST_F(AccountNodesTest, BrokenAccountNodesCostOnlyThemselves)
{
    NSerialize::CNodePtr const root = node(QStringLiteral("zyl_account"));
    NSerialize::CNodePtr const accounts = root->append(QStringLiteral("accounts"), QString());
    // The first node has no protocol, the second has the wrong tag, and the third is complete. The
    // third must load although two failures precede it.
    accounts->append(node(QStringLiteral("account"),
        { QStringLiteral("id=fake://1"), QStringLiteral("uin=1"), QStringLiteral("network=fake") }));
    accounts->append(node(QStringLiteral("group")));
    accounts->append(node(QStringLiteral("account"),
        { QStringLiteral("id=fake://2"), QStringLiteral("uin=2"), QStringLiteral("protocol=fake://"),
            QStringLiteral("network=fake") }));
    ASSERT_TRUE(loadInto(root));
    // The first two errors belong to the two broken nodes, in file order. The other three concern
    // the groups and contact lists, which this root does not have. The load succeeds in spite of
    // all five.
    EXPECT_EQ(logRecords().take(mlog::LL_ERROR),
        std::vector<std::wstring>({ L"Ошибка при загрузке: invalide account",
            L"Ошибка при загрузке: invalide account node", L"Ошибка при загрузке: invalide groups list",
            L"Ошибка при загрузке: invalide zyle contactse liste", L"Ошибка при загрузке: invalide contactse liste" }));
    EXPECT_FALSE(world.zylAccount->accountById(QStringLiteral("fake://1")));
    EXPECT_TRUE(world.zylAccount->accountById(QStringLiteral("fake://2")));
}

TEST_F(AccountNodesTest, TheServiceCopyLoadsOnlyLoadableAccounts)
{
    NSerialize::CNodePtr const root = node(QStringLiteral("zyl_account"));
    NSerialize::CNodePtr const accounts = root->append(QStringLiteral("accounts"), QString());
    // Both nodes carry the "disable" mark, so the one that loads also shows whether the mark is
    // obeyed.
    for (QString const& uin : { QStringLiteral("1"), QStringLiteral("2") }) {
        accounts->append(node(QStringLiteral("account"),
            { "id=fake://" + uin, "uin=" + uin, QStringLiteral("protocol=fake://"), QStringLiteral("network=fake"),
                QStringLiteral("disable") }));
    }
    // Only address "2" is loadable according to the controller. Address "1" is just as complete in
    // the tree and is skipped for that reason alone.
    world.controller.loadable.insert({ AccountUin(QStringLiteral("2")), QStringLiteral("fake") });
    ASSERT_TRUE(loadInto(root, NSerialize::ServerSerialize));
    EXPECT_FALSE(world.zylAccount->accountById(QStringLiteral("fake://1")));
    Ptr<IAccount> const loaded = world.zylAccount->accountById(QStringLiteral("fake://2"));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->isEnabled()) << "the service copy carries no marks";
}

} // namespace
