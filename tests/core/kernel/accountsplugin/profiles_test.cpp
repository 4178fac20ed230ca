// The profile folders the accounts plug-in lists, finds, names and removes.
#include "fakes/login_world.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks how profile folders on disk are listed, searched by account, numbered and removed. The
// tests write the folders themselves and compare the plug-in's answers with them.
// writeThreeProfiles sets up one profile that should be found and two that should not: "b" has no
// list at all, and the only account of "c" carries a delete mark. Paths from profilePath end in a
// slash, which the removal test relies on when it builds links.
class ProfilesTest : public LoginTest
{
protected:
    // "a" with two accounts, "b" without a list, "c" with a deleted one.
    void writeThreeProfiles()
    {
        writeProfileFile(QStringLiteral("a"), QStringLiteral("cl.xml"),
            plainProfileList(QStringLiteral("Иван"),
                { plainProfileAccount(QStringLiteral("100"), QStringLiteral("fake://")),
                    QStringLiteral("<account><id>fake://ann@x.ru</id><uin>ann@x.ru</uin>"
                                   "<protocol>fakemail://</protocol><network>fake</network></account>") }));
        QDir().mkpath(profilePath(QStringLiteral("b")));
        writeProfileFile(QStringLiteral("c"), QStringLiteral("cl.xml"),
            plainProfileList(
                QStringLiteral("Удален"), { plainProfileAccount(QStringLiteral("5"), "fake://", "<delete/>") }));
    }
};

TEST_F(ProfilesTest, OnlyFoldersWithAccountsAreListedWithTheirAccountsInFileOrder)
{
    world();
    writeThreeProfiles();
    QList<Profile> const found = world().accounts->profiles();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().name, QStringLiteral("a"));
    EXPECT_EQ(found.first().caption, QStringLiteral("Иван"));
    EXPECT_FALSE(found.first().flag);
    QStringList uins;
    for (AccountInfo const& account : found.first().accounts)
        uins << account.buddy.uin.text() + ' ' + account.protocol.text();
    EXPECT_EQ(uins, QStringList({ "100 fake://", "ann@x.ru fakemail://" }));
}

TEST_F(ProfilesTest, FindProfileMatchesUinAndNetworkExactly)
{
    world();
    writeThreeProfiles();
    struct Case
    {
        char const* uin;
        char const* network;
        char const* profile;
    } const cases[] = {
        { "100", "fake", "a" },
        { "ann@x.ru", "fake", "a" },
        { "100", "other", "" },
        { "ANN@X.RU", "fake", "" },
        { "5", "fake", "" },
    };
    // An empty profile name stands for no match. The rows vary one thing at a time: "100" fails on
    // another network, the mail address fails in capitals, and "5" exists only as a deleted
    // account in "c".
    for (Case const& c : cases) {
        EXPECT_EQ(world().accounts->findProfile(AccountBuddy { AccountUin(c.uin), c.network }), QString(c.profile))
            << c.uin << " " << c.network;
    }
}

TEST_F(ProfilesTest, TheNextProfileTakesTheSmallestFreeNumber)
{
    struct Case
    {
        QStringList present;
        char const* next;
    } const cases[] = {
        { {}, "profile1" },
        { { "profile1", "profile2" }, "profile3" },
        { { "profile1", "profile3" }, "profile2" },
    };
    for (Case const& c : cases) {
        // Each row starts from an empty storage, or the folders of the row before would shift the
        // number. With profile1 and profile3 present the gap gives profile2, not profile4.
        QDir(home.zylPath()).removeRecursively();
        restart();
        for (QString const& folder : c.present)
            QDir().mkpath(profilePath(folder));
        EXPECT_EQ(world().accounts->findNextProfile(), QString(c.next)) << c.present.join(',').toStdString();
    }
}

TEST_F(ProfilesTest, RemovingAProfileFolderNeverLeavesTheStorage)
{
    world();
    QTemporaryDir outside;
    QFile kept(outside.path() + "/kept.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    writeProfileFile(QStringLiteral("p"), QStringLiteral("cl.xml"), "x");
    writeProfileFile(QStringLiteral("p"), QStringLiteral(".hidden"), "x");
    writeProfileFile(QStringLiteral("p/sub"), QStringLiteral("y.xml"), "y");
    // This link lies inside "p", while the next one is the profile folder "q" itself; its trailing
    // slash is chopped off because a link needs a plain name.
    ASSERT_TRUE(QFile::link(outside.path(), profilePath(QStringLiteral("p")) + "link"));
    ASSERT_TRUE(QFile::link(outside.path(), profilePath(QStringLiteral("q")).chopped(1)));
    logRecords().take();

    world().accounts->removeProfileFolder(profilePath(QStringLiteral("p")));
    EXPECT_FALSE(QFileInfo::exists(profilePath(QStringLiteral("p"))));
    world().accounts->removeProfileFolder(profilePath(QStringLiteral("q")));
    // isSymLink looks at the link itself. An existence check would follow it and also pass for a
    // link left dangling.
    EXPECT_FALSE(QFileInfo(profilePath(QStringLiteral("q")).chopped(1)).isSymLink());
    EXPECT_TRUE(kept.exists()) << "a link is removed, never followed";
    EXPECT_TRUE(logRecords().take(mlog::LL_ERROR).empty());

    // Three paths that must be refused: a folder elsewhere, the storage root itself, and the
    // root's parent reached through "..". Each refusal logs exactly one error.
    for (QString const& refused : { outside.path(), home.zylPath(), home.zylPath() + "../" }) {
        world().accounts->removeProfileFolder(refused);
        EXPECT_EQ(logRecords().take(mlog::LL_ERROR).size(), 1u) << refused.toStdString();
    }
    EXPECT_TRUE(kept.exists());
    EXPECT_TRUE(QFileInfo::exists(home.zylPath()));
}

} // namespace
