// The accounts of a profile folder read for the start-up screen.
#include "accountslistloader.h"
#include "core/kernel/fakes/scripted_plugin.h"
#include "support/fakes/fake_application.h"
#include "support/fakes/fake_kernel.h"
#include "support/fakes/memory_keystore.h"
#include "support/fakes/null_services.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/serialize/attributebound.h>
#include <weftline/serialize/xml.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/secretcipher.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using NAccountsPlugins::CAccountsListLoader;

// Serves both as the folder name under the storage path and as the name the profile must report.
QString const kLoaderProfile = QStringLiteral("ivan");

QString plainAccount(QString const& a_uin, QString const& a_extra = QString())
{
    return QStringLiteral("<account><id>fake://%1</id><uin>%1</uin><protocol>fake://</protocol>"
                          "<network>fake</network>%2</account>")
        .arg(a_uin, a_extra);
}

// Surrounds the loader with a temporary storage folder, a fake core and plugin, and a cipher whose
// key the test shares. A test writes cl.xml first, then makes the loader and asks it.
class AccountsListLoaderTest : public ::testing::Test
{
protected:
    AccountsListLoaderTest()
        : core(_new_ptr(new CFakeZylCore(application)))
        , manager(_new_ptr(new CNullPluginManager(core)))
        , plugin(makePlugin(manager, script))
    {
        // The slash belongs to the stored path, as folder and file names are appended to it with
        // nothing between.
        core->storage = folder.path() + '/';
        core->manager = manager;
        auto keyStore = std::make_unique<CMemoryKeyStore>();
        // The loader is given this same cipher, so it can open a value that the test has sealed.
        keyStore->key = QByteArray(NSettings::kSecretKeySize, '\x21');
        std::vector<std::unique_ptr<NSettings::ISecretKeyStore>> stores;
        // A unique_ptr cannot be copied, so the store is moved into the vector and the vector into
        // the cipher; keyStore is empty from here on.
        stores.push_back(std::move(keyStore));
        cipher = std::make_shared<NSettings::CSecretCipher>(std::move(stores));
        // Tests compare whole lists of log records, so those of the set-up are dropped.
        logRecords().take();
    }

    void writeContactList(QString const& a_text)
    {
        // mkpath also succeeds when the folder exists, and opening for writing drops the former
        // text, so a test may call this again in a loop.
        QDir().mkpath(core->storage + kLoaderProfile);
        QFile file(core->storage + kLoaderProfile + "/cl.xml");
        // A failed assertion leaves this helper but not the test that called it, which goes on
        // marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(a_text.toUtf8());
    }

    QTemporaryDir folder;
    // Members are built in this order: the core takes the application, the manager takes the core,
    // and the plugin takes the manager and the script. One moved above what it is built from would
    // receive an object not yet made.
    Ptr<IZylApplication> application = _new_ptr<IZylApplication>(new CFakeApplication);
    Ptr<CFakeZylCore> core;
    Ptr<CNullPluginManager> manager;
    PluginScript script { QStringLiteral("AccountsPlugin") };
    Ptr<IPlugin> plugin;
    std::shared_ptr<NSettings::CSecretCipher> cipher;
};

TEST_F(AccountsListLoaderTest, AFolderWithoutAContactListIsInvalid)
{
    // No cl.xml was written. The loader can still be made and asked for accounts; it gives none
    // and logs one warning.
    CAccountsListLoader const list(plugin, kLoaderProfile, cipher);
    EXPECT_FALSE(list.isValid());
    EXPECT_TRUE(list.accountBuddies().isEmpty());
    EXPECT_EQ(logRecords().take(mlog::LL_WARN),
        std::vector<std::wstring>({ L"Ошибка чтения списка аккаунтов: cl.xml not found" }));
}

// Five entries give three accounts. 30 is kept, 10 carries a delete mark, the entry with uin 11
// has no id, and 20 comes twice and is kept twice. accountBuddies() has 2 entries, as the repeated
// 20 counts once there.
TEST_F(AccountsListLoaderTest, APlainListGivesItsUsableAccountsInFileOrder)
{
    // The plain text can come back in the settings below only if the loader opens this value with
    // the cipher.
    QString const sealed = *cipher->protect(QStringLiteral("тайна"));
    writeContactList("<zyl_account><caption>Иван Петров</caption><accounts>"
        + plainAccount("30",
            "<caption>Рабочий</caption><settings><setting><S>" + sealed
                + "</S><key>proxyPassword</key></setting><setting><I>5190</I><key>port</key><local/></setting></"
                  "settings>")
        + plainAccount("10", "<delete/>") + "<account><uin>11</uin><network>fake</network></account>"
        + plainAccount("20") + plainAccount("20") + "</accounts><cl_format>p_xml</cl_format></zyl_account>");
    CAccountsListLoader const list(plugin, kLoaderProfile, cipher);
    ASSERT_TRUE(list.isValid());
    Profile const profile = list.profile();
    EXPECT_EQ(profile.name, kLoaderProfile);
    EXPECT_EQ(profile.caption, QStringLiteral("Иван Петров"));
    QStringList ids;
    for (AccountInfo const& account : profile.accounts)
        ids << account.id;
    EXPECT_EQ(ids, QStringList({ "fake://30", "fake://20", "fake://20" }));
    EXPECT_EQ(list.accountBuddies().size(), 2);
    AccountInfo const& first = profile.accounts.first();
    EXPECT_EQ(first.caption, QStringLiteral("Рабочий"));
    EXPECT_EQ(first.protocol.text(), QStringLiteral("fake://"));
    EXPECT_EQ(first.settings.value(NZylNetwork::accountProxyPass).value, QVariant(QStringLiteral("тайна")));
    // An empty local element is enough to set the flag.
    EXPECT_TRUE(first.settings.value(QStringLiteral("port")).local);
    // The one warning is for the entry without an id. The deleted account is skipped without a
    // warning.
    EXPECT_EQ(
        logRecords().take(mlog::LL_WARN), std::vector<std::wstring>({ L"Ошибка чтения аккаунта: invalide account" }));
}

// The accounts a damaged list names before its damage still lead to the
// profile, whose controller keeps the file aside. Nesting past the depth
// bound is such a damage, and so is a NUL before it, where the reader stops.
TEST_F(AccountsListLoaderTest, AListDamagedPastItsAccountsGivesThem)
{
    // Opening tags alone, so the depth grows by one with each.
    QString const deep = QStringLiteral("<a>").repeated(300000);
    struct Case
    {
        char const* name;
        QString damage;
    } const cases[] = {
        { "cut", QStringLiteral("<groups><group><id>1</id><na") },
        { "nested too deep", QStringLiteral("<groups>") + deep },
        { "a NUL before deep nesting", QStringLiteral("<groups>") + QChar(0) + deep },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeContactList("<zyl_account><caption>Я</caption><accounts>" + plainAccount("30") + plainAccount("20")
            + "</accounts>" + c.damage);
        // The default reach goes past the accounts, so the loader does meet the damage and must
        // keep what it read before it.
        CAccountsListLoader const list(plugin, kLoaderProfile, cipher);
        ASSERT_TRUE(list.isValid());
        QStringList ids;
        for (AccountInfo const& account : list.profile().accounts)
            ids << account.id;
        EXPECT_EQ(ids, QStringList({ "fake://30", "fake://20" }));
        EXPECT_EQ(list.profile().caption, QStringLiteral("Я"));
    }
}

// Its lists are tens of megabytes at a large profile: the accounts come
// from the start, whatever follows them.
TEST_F(AccountsListLoaderTest, TheAccountsAreFoundWithoutReadingTheListsAfterThem)
{
    QString const start = "<zyl_account><accounts>" + plainAccount("30") + plainAccount("20") + "</accounts>";
    struct Case
    {
        char const* name;
        QString rest;
        // Bytes the file is lengthened by once its text is written.
        qint64 hole;
    } const cases[] = {
        { "nested too deep", "<groups>" + QStringLiteral("<group>").repeated(NSerialize::kMaxXmlDepth + 1), 0 },
        // A sparse file: its bytes past the accounts take no disk.
        { "larger than memory", "<groups>", qint64(3) << 30 },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        writeContactList(start + each.rest);
        QFile file(core->storage + kLoaderProfile + "/cl.xml");
        // Growing the file pads it with zero bytes: 3 << 30 is 3 GiB, more than a 32-bit int
        // holds, hence the qint64. A hole of 0 leaves the size as it was.
        ASSERT_TRUE(file.resize(file.size() + each.hole));
        // With this reach the list counts as valid once its accounts are read, though the root
        // element is never closed and no cl_format is given.
        CAccountsListLoader const list(plugin, kLoaderProfile, cipher, CAccountsListLoader::Reach::accounts);
        EXPECT_TRUE(list.isValid());
        QStringList ids;
        for (AccountInfo const& account : list.profile().accounts)
            ids << account.id;
        EXPECT_EQ(ids, QStringList({ "fake://30", "fake://20" }));
    }
}

// The program writes the caption after the lists.
TEST_F(AccountsListLoaderTest, AProfilesCaptionAfterItsListsIsRead)
{
    // The caption stands behind the groups, so with the default reach the loader may not stop at
    // the end of the accounts.
    writeContactList("<zyl_account><accounts>" + plainAccount("30")
        + "</accounts><groups><group><id>1</id></group></groups><caption>Иван</caption><cl_format>p_xml</cl_format>"
          "</zyl_account>");
    CAccountsListLoader const list(plugin, kLoaderProfile, cipher);
    ASSERT_TRUE(list.isValid());
    EXPECT_EQ(list.profile().caption, QStringLiteral("Иван"));
    EXPECT_EQ(list.profile().accounts.size(), 1);
}

// A caption from the network may hold control characters, which the
// stream reader refuses.
TEST_F(AccountsListLoaderTest, AListWithControlCharactersIsReadWhole)
{
    // The control character is written raw and ahead of the accounts, so a reader that gave up on
    // it would lose the account as well.
    writeContactList("<zyl_account><caption>a\x01b</caption><accounts>" + plainAccount("30")
        + "</accounts><cl_format>p_xml</cl_format></zyl_account>");
    // The short reach gives the caption too when it stands before the accounts.
    CAccountsListLoader const list(plugin, kLoaderProfile, cipher, CAccountsListLoader::Reach::accounts);
    ASSERT_TRUE(list.isValid());
    EXPECT_EQ(list.profile().caption, QStringLiteral("a\x01b"));
    EXPECT_EQ(list.accountBuddies().size(), 1);
}

TEST_F(AccountsListLoaderTest, AnOldListIsConvertedAndListedInFileOrder)
{
    writeContactList("<xml><zyl_account><accounts>"
                     "<account><uin>100</uin><protocol>icq://</protocol><id>a1</id></account>"
                     "<account><uin>200</uin><protocol>icq://</protocol><id>a2</id></account>"
                     "</accounts><zyl_groups/></zyl_account></xml>");
    CAccountsListLoader const list(plugin, kLoaderProfile, cipher);
    ASSERT_TRUE(list.isValid());
    QStringList uins;
    for (AccountInfo const& account : list.profile().accounts)
        uins << account.buddy.uin.text() + '@' + account.buddy.net;
    EXPECT_EQ(uins, QStringList({ "100@icq", "200@icq" }));
}

// The file is deleted after the first question, so the later answers have to come from what the
// loader kept. The log is counted as well, to show that the file was looked for once.
TEST_F(AccountsListLoaderTest, TheFileIsReadOnce)
{
    writeContactList(
        "<zyl_account><accounts>" + plainAccount("1") + "</accounts><cl_format>p_xml</cl_format></zyl_account>");
    CAccountsListLoader const list(plugin, kLoaderProfile, cipher);
    EXPECT_TRUE(list.isValid());
    QFile::remove(core->storage + kLoaderProfile + "/cl.xml");
    EXPECT_EQ(list.accountBuddies().size(), 1);
    EXPECT_EQ(list.profile().accounts.size(), 1);
    std::vector<std::wstring> const reads = logRecords().take(mlog::LL_DEBUG);
    // The line goes on with a path, so its beginning is compared: rfind limited to position 0
    // matches there and nowhere else.
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                  [](std::wstring const& a_line) { return a_line.rfind(L"Проверяем профиль по адрессу ", 0) == 0; }),
        1);
}

TEST_F(AccountsListLoaderTest, ListsItCannotReadAreInvalid)
{
    struct Case
    {
        char const* text;
        wchar_t const* warning;
    };
    // The cases differ in where reading gives up. Text that is empty or not XML has no known
    // format; z_xml is refused even with a good account before it; p_xml without an accounts
    // element fails at that element; an xml root, as in the old layout, fails for want of
    // zyl_account under it.
    Case const cases[] = {
        { "", L"Ошибка чтения списка аккаунтов: unknown format" },
        { "not xml", L"Ошибка чтения списка аккаунтов: unknown format" },
        { "<zyl_account><cl_format>z_xml</cl_format></zyl_account>",
            L"Ошибка чтения списка аккаунтов: unknown format" },
        { "<zyl_account><accounts><account><id>fake://1</id><uin>1</uin><protocol>fake://</protocol>"
          "<network>fake</network></account></accounts><cl_format>z_xml</cl_format></zyl_account>",
            L"Ошибка чтения списка аккаунтов: unknown format" },
        { "<zyl_account><caption>Я</caption><cl_format>p_xml</cl_format></zyl_account>",
            L"Ошибка чтения списка аккаунтов: invlide accounts node" },
        { "<xml> </xml>", L"Ошибка чтения списка аккаунтов: Invalide zyl_accounts tag under xml tag" },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.text);
        writeContactList(QString::fromUtf8(each.text));
        CAccountsListLoader const list(plugin, kLoaderProfile, cipher);
        EXPECT_FALSE(list.isValid());
        // The whole list is compared, so a second warning about the same file would fail the case.
        EXPECT_EQ(logRecords().take(mlog::LL_WARN), std::vector<std::wstring>({ each.warning }));
    }
}

} // namespace

namespace {

// Each attribute gets its own name, as a repeated one would be an XML error by itself and hide the
// bound. A count of 2 gives a0 and a1.
QString manyAttributes(int a_count)
{
    QString text;
    for (int i = 0; i < a_count; ++i)
        text += QStringLiteral(" a%1=\"1\"").arg(i);
    return text;
}

} // namespace

// The search for the profile reads the list through the attribute bound as
// its controller does: a start tag past it ends the read as a cut there
// does, and no reader gets the tag whole (16,384 attributes held the login
// click for 0.6 s).
TEST_F(AccountsListLoaderTest, AStartTagPastTheAttributeBoundIsADamageAsForTheController)
{
    // One attribute more than the bound, on a caption that stands before the accounts. The read
    // ends at that tag, so the good account 30 behind it is not reached.
    writeContactList("<zyl_account><caption" + manyAttributes(NSerialize::kMaxXmlAttributes + 1)
        + ">Я</caption><accounts>" + plainAccount("30") + "</accounts><cl_format>p_xml</cl_format></zyl_account>");
    // The bound has to hold for both reaches, even though the short one may stop early.
    for (auto const reach : { CAccountsListLoader::Reach::accounts, CAccountsListLoader::Reach::caption }) {
        CAccountsListLoader const list(plugin, kLoaderProfile, cipher, reach);
        EXPECT_TRUE(list.accountBuddies().isEmpty());
        EXPECT_TRUE(list.profile().caption.isEmpty());
    }
}
