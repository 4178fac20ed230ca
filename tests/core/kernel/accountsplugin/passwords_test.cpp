// The program's one switch "do save password" over the secret file of the
// profile: what the file on disk holds at each moment, with no save of the
// profile and no close to write it, as after the process was killed.
#include "fakes/login_world.h"
#include "secretfile.h"
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/secretcipher.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

namespace {

using namespace NSettings::NStartUp;

class PasswordSwitchTest : public LoginTest
{
protected:
    IProtocol* fake() { return world().protocol(QStringLiteral("fake://")); }
    void setSwitch(bool a_on)
    {
        world().core->pluginManager()->settings()->setSharedSetting(doSavePassword, a_on, groupName);
    }

    // The passwords in the profile's secret file now, by account id.
    QMap<QString, QString> passwordsOnDisk() const
    {
        QFile file(profilePath(QStringLiteral("profile1")) + QStringLiteral("ss.scs"));
        QMap<QString, QString> passwords;
        if (!file.open(QIODevice::ReadOnly))
            return passwords;
        NSecretPlugin::StoredSecrets const stored = NSecretPlugin::readXml(NSecretPlugin::decode(file.readAll()));
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            passwords.insert(it.key(), cipher->reveal(it.value()));
        return passwords;
    }

    // A second account added and signed on, as from the add screen.
    bool appended(Ptr<IZylAccount> const& a_zylAccount, char const* a_uin, QString const& a_password)
    {
        Ptr<defer::defer_base> const result
            = world().accounts->appendAccount(a_zylAccount, a_uin, fake(), a_password, {});
        return signOn() && settles(result) && result->m_success;
    }

    // The profile of the accounts 1 and 2 with both passwords kept by an
    // earlier run, opened at the login with the switch on.
    void openWithBothPasswordsKept()
    {
        NSecretPlugin::StoredSecrets sealed;
        for (auto it = both.cbegin(); it != both.cend(); ++it)
            sealed.insert(it.key(), cipher->protect(it.value()).value_or(QString()));
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"),
            plainProfileList(QStringLiteral("Я"),
                { plainProfileAccount(QStringLiteral("1"), QStringLiteral("fake://")),
                    plainProfileAccount(QStringLiteral("2"), QStringLiteral("fake://")) }));
        writeProfileFile(
            QStringLiteral("profile1"), QStringLiteral("ss.scs"), NSecretPlugin::code(NSecretPlugin::writeXml(sealed)));
        ASSERT_EQ(passwordsOnDisk(), both);
        setSwitch(true);
        // The profile opens at the login, with the passwords of its file.
        world().accounts->login(QStringLiteral("1"), fake(), QStringLiteral("первый"), {});
        ASSERT_TRUE(filesRead());
        ASSERT_TRUE(world().core->accountManager()->findZylAccountById(QStringLiteral("profile1")));
    }

    QMap<QString, QString> const both { { QStringLiteral("fake://1"), QStringLiteral("первый") },
        { QStringLiteral("fake://2"), QStringLiteral("второй") } };
};

// Signed on with the switch on, the first account's password and an added
// one's are in the file at once; a kill before the profile's next save
// loses neither.
TEST_F(PasswordSwitchTest, APasswordTheServerTookIsOnDiskAtOnceWhileTheSwitchIsOn)
{
    world();
    setSwitch(true);
    Ptr<IZylAccount> const zylAccount = loginNewProfile(QStringLiteral("1"), QStringLiteral("первый"));
    ASSERT_TRUE(zylAccount);
    EXPECT_EQ(passwordsOnDisk().value(QStringLiteral("fake://1")), QStringLiteral("первый"));
    ASSERT_TRUE(appended(zylAccount, "2", QStringLiteral("второй")));
    EXPECT_EQ(passwordsOnDisk().value(QStringLiteral("fake://2")), QStringLiteral("второй"));
}

// With both passwords kept by an earlier run, the switch unticked takes
// every one out of the file at once, and ticked again, as where one account
// asks for its password, stores every account's at once.
TEST_F(PasswordSwitchTest, TheSwitchForgetsOrStoresEveryAccountsPasswordAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(openWithBothPasswordsKept());
    setSwitch(false);
    EXPECT_TRUE(passwordsOnDisk().isEmpty()) << "forgotten on disk, not at the next save";
    setSwitch(true);
    EXPECT_EQ(passwordsOnDisk(), both);
}

// A removed account's password has no use left: it leaves the file with the
// account, and neither the switch cleared nor ticked again finds it there.
TEST_F(PasswordSwitchTest, AnAccountRemovedTakesItsPasswordOutOfTheFile)
{
    ASSERT_NO_FATAL_FAILURE(openWithBothPasswordsKept());
    Ptr<IZylAccount> const zylAccount = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
    Ptr<IAccount> const second = zylAccount->accountById(QStringLiteral("fake://2"));
    ASSERT_TRUE(second);
    Ptr<defer::defer_base> const removed = second->remove();
    ASSERT_TRUE(settles(removed) && removed->m_success);
    QMap<QString, QString> const first { { QStringLiteral("fake://1"), QStringLiteral("первый") } };
    EXPECT_EQ(passwordsOnDisk(), first);
    setSwitch(false);
    EXPECT_TRUE(passwordsOnDisk().isEmpty());
}

// A profile opened with the switch off keeps no password of an earlier run,
// even where the program is killed before its next save.
TEST_F(PasswordSwitchTest, AProfileOpenedWithTheSwitchOffKeepsNoPasswordOfAnEarlierRun)
{
    ASSERT_NO_FATAL_FAILURE(openWithBothPasswordsKept());
    restart();
    setSwitch(false);
    world().accounts->login(QStringLiteral("1"), fake(), QStringLiteral("первый"), {});
    ASSERT_TRUE(filesRead());
    ASSERT_TRUE(world().core->accountManager()->findZylAccountById(QStringLiteral("profile1")));
    EXPECT_TRUE(passwordsOnDisk().isEmpty());
}

} // namespace
