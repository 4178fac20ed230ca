// The account controller's merges of a service identity and its record of
// local account changes, on a logged-in profile whose service connection
// never comes up.
#include "accountcontroller.h"
#include "fakes/login_world.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

// The network is the fixed name "fake". AccountBuddy lookups go by value, so both the address and
// this name must equal those of the accounts the profile file yields.
AccountBuddy fakeBuddy(char const* a_uin)
{
    return AccountBuddy { AccountUin(QString::fromLatin1(a_uin)), QStringLiteral("fake") };
}

// A set, so a repeated address counts once and the order of the list is lost. That is why the
// tests compare identities and message lines as sets.
QSet<AccountBuddy> fakeIdentity(std::initializer_list<char const*> a_uins)
{
    QSet<AccountBuddy> identity;
    for (char const* uin : a_uins)
        identity.insert(fakeBuddy(uin));
    return identity;
}

// Each test calls loginProfile() first, because zylAccount and controller are null until then. The
// tests then feed identities straight to the controller, so no service connection is needed.
// Removals finish only when the fake network answers, which settle() arranges.
class AccountMergeTest : public LoginTest
{
protected:
    // "profile1" with "100" (the sign-in account), "200" and "300", none of
    // them known to the service yet.
    void loginProfile()
    {
        // The file has to be in place before login() is called, since the three accounts come from
        // reading it.
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"),
            plainProfileList(QStringLiteral("Я"),
                { plainProfileAccount("100", "fake://"), plainProfileAccount("200", "fake://"),
                    plainProfileAccount("300", "fake://") }));
        LoginWorld& running = world();
        running.accounts->login(
            QStringLiteral("100"), running.protocol(QStringLiteral("fake://")), QStringLiteral("pw"), {});
        // The Zyl account is looked up only after the files are read, and the controller only
        // after that, because it is found through the Zyl account.
        ASSERT_TRUE(filesRead());
        zylAccount = running.core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
        ASSERT_TRUE(zylAccount);
        controller = running.accounts->zylAccountController(zylAccount);
        ASSERT_TRUE(controller);
    }

    // Looks the address up anew on each call. A null result therefore means the account is gone at
    // that moment, which is what the settle() conditions below wait for.
    Ptr<IAccount> account(char const* a_uin) const { return zylAccount->account(fakeBuddy(a_uin)); }

    // Answers every sign-on and sign-off of the fake network until the
    // condition holds.
    bool settle(std::function<bool()> const& a_condition)
    {
        // The connection count is read again on every poll, so a connection that appears while
        // waiting is answered too. The condition is tested after the answers, so it sees their
        // effect.
        return waitFor([&] {
            IProtocol* const fake = world().protocol(QStringLiteral("fake://"));
            // qobject_cast accepts only a QObject pointer, so the plugin interface is first cast
            // across to QObject.
            auto* const control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(fake->plugin()));
            for (int index = 0; index < control->connectionCount(); ++index)
                control->connection(index)->completeNetwork();
            return a_condition();
        });
    }

    // The warnings posted so far, once they have arrived.
    std::vector<QPair<QString, QString>> warnings()
    {
        // One event may post another, so a single pass could miss a warning that takes several
        // steps to arrive. An empty result is only meaningful after these rounds.
        for (int round = 0; round < 8; ++round)
            QCoreApplication::processEvents();
        // Taking also empties the list, so a second call in the same test shows only what was
        // posted in between.
        return world().gui->takeWarnings();
    }

    Ptr<IZylAccount> zylAccount;
    std::shared_ptr<NAccountsPlugins::CZylAccountController> controller;
};

TEST_F(AccountMergeTest, TheLoadedAccountsAreNewUntilAnIdentityListsThem)
{
    loginProfile();
    EXPECT_EQ(controller->newAccounts().size(), 3);
    // The identity confirms "100" and "200", which stop being new. "300" is not in it and remains
    // the only new account.
    controller->syncLocalIdentity(fakeIdentity({ "100", "200" }));
    EXPECT_EQ(controller->newAccounts(), QSet<Ptr<IAccount>>({ account("300") }));
    // "300" is missing from this identity as well, but the service has never listed it. Its
    // absence is no deletion, so there is neither a removal nor a message.
    controller->syncLocalIdentity(fakeIdentity({ "100", "200" }));
    EXPECT_TRUE(account("300")) << "a new account that the identity lacks stays";
    EXPECT_TRUE(warnings().empty());
}

TEST_F(AccountMergeTest, AccountsTheServiceDroppedAreRemovedAndListedInOneMessage)
{
    loginProfile();
    // This first identity makes all three accounts known to the service. Without it they would
    // still be new, and the next identity would remove nothing.
    controller->syncLocalIdentity(fakeIdentity({ "100", "200", "300" }));
    controller->syncLocalIdentity(fakeIdentity({ "100" }));
    // The merge starts the removals but they end only once the fake network has answered, so the
    // accounts are awaited before the message is examined.
    ASSERT_TRUE(settle([&] { return !account("200") && !account("300"); }));
    std::vector<QPair<QString, QString>> const posted = warnings();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "Синхронизация");
    // The text is a heading and then one line for each account. The heading is taken off, and the
    // rest is compared without regard to order.
    QStringList lines = posted[0].second.split('\n');
    EXPECT_EQ(lines.takeFirst(), "При синхронизации с сервером были удалены следующие аккаунты:");
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), QSet<QString>({ " * 200 (fake)", " * 300 (fake)" }));
    EXPECT_TRUE(account("100"));
    controller->syncLocalIdentity(fakeIdentity({ "100" }));
    EXPECT_TRUE(controller->removedAccounts().isEmpty()) << "the service lists neither any more";
    EXPECT_TRUE(warnings().empty());
}

TEST_F(AccountMergeTest, AnIdentityThatCannotBeTheUsersChangesNoAccount)
{
    loginProfile();
    controller->syncLocalIdentity(fakeIdentity({ "100", "200", "300" }));
    // Drops the records of the login and the first merge, so the warning found below can only come
    // from the empty identity.
    logRecords().take();
    controller->syncLocalIdentity({});
    std::vector<std::wstring> const warned = logRecords().take(mlog::LL_WARN);
    EXPECT_NE(std::find(warned.begin(), warned.end(), L"Получен пустой серверный identity, он не будет применен"),
        warned.end());

    // This identity is not empty but lacks "100", the account the user signed in with. "100" must
    // stay, must not turn new again, and no message may appear.
    controller->syncLocalIdentity(fakeIdentity({ "200", "300" }));
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(account("100")) << "the sign-in account is not the service's to delete";
    EXPECT_TRUE(account("200") && account("300"));
    EXPECT_FALSE(controller->isNewAccount(account("100")));
}

TEST_F(AccountMergeTest, PendingRemovalsFollowTheIdentityAndAreNotBroughtBack)
{
    loginProfile();
    controller->syncLocalIdentity(fakeIdentity({ "100", "200", "300" }));
    // The user's own removals, unlike those of a merge, have to be remembered until the service
    // drops the addresses. Both accounts were listed by the identity above, so both are recorded.
    account("300")->remove();
    ASSERT_TRUE(settle([&] { return !account("300"); }));
    account("200")->remove();
    ASSERT_TRUE(settle([&] { return !account("200"); }));
    EXPECT_EQ(controller->removedAccounts(), fakeIdentity({ "200", "300" }));

    // Three cases in one identity: "200" is gone from it, so its record is cleared; "300" is still
    // listed, so its record stays; "400" is unknown here and may be loaded.
    controller->syncLocalIdentity(fakeIdentity({ "100", "300", "400" }));
    EXPECT_EQ(controller->removedAccounts(), fakeIdentity({ "300" })) << "the service has dropped 200";
    EXPECT_FALSE(controller->isLoadableAccount(fakeBuddy("300"))) << "its deletion is still pending";
    EXPECT_TRUE(controller->isLoadableAccount(fakeBuddy("400")));
    EXPECT_TRUE(controller->isLoadableAccount(fakeBuddy("100"))) << "the Zyl account has it";
}

TEST_F(AccountMergeTest, TheIdentitysOtherAddressesAreCreatedWithOneMessage)
{
    loginProfile();
    // No identity has been merged yet, so there is no set of addresses to create from.
    controller->addNewAccountFromIdentity();
    EXPECT_TRUE(warnings().empty()) << "nothing to create";

    // The profile already has "100", "200" and "300", which leaves "401", "402" and "403" to be
    // created, all named in one message.
    controller->syncLocalIdentity(fakeIdentity({ "100", "200", "300", "401", "402", "403" }));
    controller->addNewAccountFromIdentity();
    std::vector<QPair<QString, QString>> const posted = warnings();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "Синхронизация");
    QStringList lines = posted[0].second.split('\n');
    EXPECT_EQ(lines.takeFirst(),
        "При синхронизации в серверном контакт листе не были найдены ранее добавленые "
        "аккаунты. Проверьте правильность их добавления:");
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()),
        QSet<QString>({ " * 401 (fake)", " * 402 (fake)", " * 403 (fake)" }));
    for (char const* uin : { "401", "402", "403" }) {
        ASSERT_TRUE(account(uin)) << uin;
        // The service listed these addresses itself, so they must not be marked as new to it.
        EXPECT_FALSE(controller->isNewAccount(account(uin))) << uin;
    }
    EXPECT_FALSE(controller->isLoadableAccount(fakeBuddy("404")));
    controller->addNewAccountFromIdentity();
    EXPECT_TRUE(warnings().empty()) << "the set was emptied";
}

TEST_F(AccountMergeTest, LocalAdditionsAndRemovalsAreRecordedForTheService)
{
    loginProfile();
    controller->syncLocalIdentity(fakeIdentity({ "100", "200", "300" }));
    Ptr<IAccountFactory> const factory = world().core->accountManager()->accountFactory();
    // Stands for a local addition: the account is made for the Zyl account and then attached. The
    // controller is examined only after both steps.
    auto const create = [&](char const* a_uin) {
        Ptr<IAccount> const made = factory->create(AccountUin(QString::fromLatin1(a_uin)),
            Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake")), zylAccount);
        factory->attach(made);
        return made;
    };

    // "300" is known to the service, so its removal is recorded. Creating it again withdraws the
    // record, and the account is not new because the last identity lists it.
    account("300")->remove();
    ASSERT_TRUE(settle([&] { return !account("300"); }));
    create("300");
    EXPECT_TRUE(controller->removedAccounts().isEmpty()) << "it came back before the service learnt";
    EXPECT_FALSE(controller->isNewAccount(account("300")));

    // "500" was never in an identity, so the service has nothing to delete when it goes.
    create("500")->remove();
    ASSERT_TRUE(settle([&] { return !account("500"); }));
    EXPECT_TRUE(controller->removedAccounts().isEmpty()) << "a new account leaves no trace";

    // "600" is as new as "500" was, yet its removal is recorded. The only difference is that it is
    // the merging account at the time.
    Ptr<IAccount> const merging = create("600");
    EXPECT_TRUE(controller->isNewAccount(merging));
    // This has to be set before remove() and stay set until the removal is complete. The null
    // pointer below ends the state.
    controller->setMergingAccount(merging);
    merging->remove();
    ASSERT_TRUE(settle([&] { return !account("600"); }));
    controller->setMergingAccount(Ptr<IAccount>());
    EXPECT_EQ(controller->removedAccounts(), fakeIdentity({ "600" })) << "the service may know it already";
}

} // namespace
