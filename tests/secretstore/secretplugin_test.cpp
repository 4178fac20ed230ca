// The secret store over real files in a temporary folder, with its cipher's
// key in memory.
#include "secretfile.h"
#include "secretplugin.h"

#include "support/fakes/fake_kernel.h"
#include "support/fakes/memory_keystore.h"
#include "support/fakes/null_services.h"
#include "support/notification_catcher.h"
#include "support/recording_sink.h"

#include <weftline/logger/levels.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Gives a test two accounts, each with its folder in a temporary one, and makes stores over them
// on demand. A second store on the same folder stands for the next run of the program and has to
// get its secrets from the file. Changing the key between two stores makes the values sealed
// before unreadable to the later one.
class SecretStoreTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration: the folder has to exist before
    // account() makes subfolders in it, and the manager takes the core. The log is emptied, so
    // that records of an earlier test are not counted.
    SecretStoreTest()
        : core(_new_ptr(new CFakeZylCore()))
        , manager(_new_ptr(new CNullPluginManager(core)))
        , a(account("A"))
        , b(account("B"))
    {
        logRecords().take();
    }

    // The folder's path ends in a slash, which the test of the failed write has to cut off again.
    Ptr<CFakeZylAccount> account(QString const& a_name)
    {
        QString const folder = dir.path() + '/' + a_name + '/';
        QDir().mkpath(folder);
        return _new_ptr(new CFakeZylAccount(folder, "zyl://" + a_name));
    }

    // A store with the test's key.
    Ptr<NSecretPlugin::CPlugin> store()
    {
        // The key is copied here, so a later change of the member reaches only the stores made
        // after it. The cipher takes over the key store.
        auto keyStore = std::make_unique<CMemoryKeyStore>();
        keyStore->key = key;
        std::vector<std::unique_ptr<NSettings::ISecretKeyStore>> stores;
        stores.push_back(std::move(keyStore));
        NSecretPlugin::CPlugin::Environment environment;
        environment.cipher = std::make_shared<NSettings::CSecretCipher>(std::move(stores));
        Ptr<NSecretPlugin::CPlugin> const made = _new_ptr(new NSecretPlugin::CPlugin(manager, environment));
        EXPECT_TRUE(made->init());
        return made;
    }

    // The file as it lies on the disk. One that cannot be opened gives "missing", which tells it
    // apart from an empty file.
    static QByteArray bytes(Ptr<CFakeZylAccount> const& a_account)
    {
        QFile file(NSecretPlugin::CPlugin::secretPath(a_account));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }

    static QString xml(Ptr<CFakeZylAccount> const& a_account)
    {
        return QString::fromUtf8(NSecretPlugin::decode(bytes(a_account)));
    }

    static QFileDevice::Permissions permissions(Ptr<CFakeZylAccount> const& a_account)
    {
        return QFile::permissions(NSecretPlugin::CPlugin::secretPath(a_account));
    }

    // The messages of the level written since the last take, that start so.
    static int count(std::vector<CRecordingSink::Record> const& a_records, int a_level, std::wstring const& a_start)
    {
        // A backward search from position 0 can match only at the start, so this asks for a prefix
        // without searching the rest.
        return int(std::count_if(a_records.begin(), a_records.end(), [&](CRecordingSink::Record const& a_record) {
            return a_record.level == a_level && a_record.message.rfind(a_start, 0) == 0;
        }));
    }

    // Declared before the accounts, so it is made before them and its folder is removed after they
    // are gone.
    QTemporaryDir dir;
    // Tests put 32 other bytes here to play a lost key.
    QByteArray key = QByteArray(32, 'k');
    Ptr<CFakeZylCore> core;
    Ptr<CNullPluginManager> manager;
    Ptr<CFakeZylAccount> a;
    Ptr<CFakeZylAccount> b;
};

// Qt reports the owner's bits twice: as the owner's and as this user's.
QFileDevice::Permissions const kOwnerOnly
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

TEST_F(SecretStoreTest, TheProcessHasOneCipher)
{
    // Shared pointers are equal only if they hold the same object, so the second call must not
    // build another cipher.
    std::shared_ptr<NSettings::CSecretCipher> const first = NSettings::processSecretCipher(dir.path() + '/');
    EXPECT_EQ(NSettings::processSecretCipher(dir.path() + '/'), first) << "the credential store is asked once";
}

TEST_F(SecretStoreTest, ValuesAreSealedInTheFixedEnvelopeAndReadBack)
{
    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    EXPECT_EQ(secrets->properties("info").value("name"), QVariant("secretPlugin"));
    // The later name is set first, so that the layout below also proves the order by name.
    secrets->setSecret(a, "icq://2", "пароль<&");
    secrets->setSecret(a, "icq://1", "x");
    QByteArray const written = bytes(a);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.at(0), '\0');
    EXPECT_EQ(permissions(a), kOwnerOnly);
    QString const text = xml(a);
    // Names stay legible in the file. A value becomes a fixed prefix and then the sealed text,
    // which is matched only by its shape.
    QRegularExpression const layout("^<secrect>\n <record>\n  <key>icq://1</key>\n  <value>zylsecret:1:[^<]+</value>\n"
                                    " </record>\n <record>\n  <key>icq://2</key>\n  <value>zylsecret:1:[^<]+</value>\n"
                                    " </record>\n</secrect>\n$");
    EXPECT_TRUE(layout.match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(text.contains("пароль"));

    // The new store has nothing in memory yet, so its answers come from the file.
    Ptr<NSecretPlugin::CPlugin> const again = store();
    EXPECT_TRUE(again->hasSecret(a, "icq://2"));
    EXPECT_EQ(again->getSecret(a, "icq://2"), "пароль<&");
    EXPECT_FALSE(again->hasSecret(a, "icq://3"));
    // An unknown name gives a null string, not just an empty one.
    EXPECT_TRUE(again->getSecret(a, "icq://3").isNull());
}

TEST_F(SecretStoreTest, PlainValuesAreReadAndSealedAtTheNextWrite)
{
    QFile plain(NSecretPlugin::CPlugin::secretPath(a));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The value goes into the file unsealed, behind the usual marker and Base64.
    plain.write(
        NSecretPlugin::code("<secrect>\n <record>\n  <key>a</key>\n  <value>b</value>\n </record>\n</secrect>\n"));
    plain.close();

    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    EXPECT_EQ(secrets->getSecret(a, "a"), "b");
    // Setting another name is enough: the whole file is written again, and the plain value is
    // sealed along with the new one.
    secrets->setSecret(a, "c", "d");
    EXPECT_FALSE(xml(a).contains("<value>b</value>")) << xml(a).toStdString();
    EXPECT_EQ(store()->getSecret(a, "a"), "b");
}

TEST_F(SecretStoreTest, ARewriteKeepsTheOtherRecordsBytes)
{
    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    secrets->setSecret(a, "n1", "v1");
    secrets->setSecret(a, "n3", "v3");
    QString const before = xml(a);
    // "n2" sorts between the two others. The text up to the first "</record>" is all of n1, and
    // what follows it is n3 with the end of the list. Both have to come back letter for letter, so
    // the sealed text of an untouched record must be carried over as it is.
    secrets->setSecret(a, "n2", "v2");
    QString const after = xml(a);
    QString const first = before.section("</record>", 0, 0);
    EXPECT_TRUE(after.startsWith(first)) << "n1 as it was";
    EXPECT_TRUE(after.endsWith(before.section("</record>", 1))) << "n3 as it was";

    QByteArray const unchanged = bytes(a);
    secrets->setSecret(a, "n2", "v2");
    // An empty value means removal, and removing a name that is not there is no change either.
    secrets->setSecret(a, "none", "");
    EXPECT_EQ(bytes(a), unchanged) << "no change, no write";
}

TEST_F(SecretStoreTest, AValueNoKeyOpensIsSkipped)
{
    store()->setSecret(a, "n", "v");
    // The value above is sealed with the first key; stores made from here on have another one.
    key = QByteArray(32, 'o');
    logRecords().take();
    Ptr<NSecretPlugin::CPlugin> const other = store();
    EXPECT_FALSE(other->hasSecret(a, "n"));
    EXPECT_EQ(count(logRecords().take(), mlog::LL_WARN, L"Ошибочкая запись секретов"), 1);
}

// A file that holds something yet gives no secret is moved aside before
// the next write could replace it, and the user is told where.
TEST_F(SecretStoreTest, AnUnreadableFileIsKeptAsideBeforeTheNextWrite)
{
    store()->setSecret(b, "n", "v");
    // Has to be taken before the key changes, as the third case needs a well-formed file that the
    // new key does not open.
    QByteArray const sealed = bytes(b);
    key = QByteArray(32, 'o');
    struct Case
    {
        char const* name;
        QByteArray content;
    };
    // The length of 10 in the last case is the nine letters of "<secrect>" and the NUL, which a
    // plain C string would lose. The 300,000 open elements behind it would exhaust the stack of a
    // reader that calls itself for each level.
    Case const cases[] = {
        { "not the file's marker", "garbage" },
        { "no list of records", NSecretPlugin::code("<other/>") },
        { "sealed by another key", sealed },
        { "a NUL before deep nesting",
            NSecretPlugin::code(QByteArray("<secrect>\0", 10) + QByteArray("<a>").repeated(300000)) },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        QDir folder(a->storagePath());
        // Removes what the round before left, its copy included, since one copy is expected in
        // each round.
        for (QString const& name : folder.entryList(QDir::Files))
            folder.remove(name);
        QFile file(NSecretPlugin::CPlugin::secretPath(a));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(item.content);
        file.close();
        logRecords().take();
        CNotificationCatcher notifications;

        Ptr<NSecretPlugin::CPlugin> const secrets = store();
        // Asking for a secret reads the file, so the warning is due here, before any write.
        EXPECT_FALSE(secrets->hasSecret(a, "n"));
        EXPECT_EQ(count(logRecords().take(), mlog::LL_WARN, L"the secret file "), 1);
        secrets->setSecret(a, "n", "w");
        QStringList const kept = folder.entryList({ "ss.scs.damaged-*" }, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        QFile copy(folder.filePath(kept.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both sides on a failure, and
        // the last content is over a million bytes long.
        EXPECT_TRUE(copy.readAll() == item.content);
        QStringList const told = notifications.take();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(copy.fileName()))) << told.first().toStdString();
        // After the copy the store works on with a file of its own, which a later run can read.
        EXPECT_EQ(store()->getSecret(a, "n"), "w");
    }
}

// A file of which some records open and some do not (sealed by a key lost
// since) stays in use, and a copy of it keeps the others before the next
// write, due at once, drops them.
TEST_F(SecretStoreTest, AFileReadInPartIsCopiedAsideBeforeTheNextWrite)
{
    store()->setSecret(b, "lost", "v");
    // readXml() gives the value as stored, still sealed, so it can be moved to another file
    // without the key that opens it.
    QString const foreign = NSecretPlugin::readXml(NSecretPlugin::decode(bytes(b))).value("lost");
    key = QByteArray(32, 'o');
    store()->setSecret(a, "kept", "w");
    NSecretPlugin::StoredSecrets mixed = NSecretPlugin::readXml(NSecretPlugin::decode(bytes(a)));
    // The file now has one record for each key: "kept" opens with the present one, "lost" does
    // not.
    mixed.insert("lost", foreign);
    QByteArray const content = NSecretPlugin::code(NSecretPlugin::writeXml(mixed));
    QFile file(NSecretPlugin::CPlugin::secretPath(a));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    CNotificationCatcher notifications;

    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    EXPECT_EQ(secrets->getSecret(a, "kept"), "w");
    // Unchanged, as the profile's opening hands every password over.
    secrets->setSecret(a, "kept", "w");
    QDir const folder(a->storagePath());
    QStringList const kept = folder.entryList({ "ss.scs.damaged-*" }, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile copy(folder.filePath(kept.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == content);
    // The copy holds secrets as well, so it must be as closed to others as the file itself.
    EXPECT_EQ(copy.permissions(), kOwnerOnly);
    EXPECT_EQ(notifications.take().size(), 1);
    // The write has dropped "lost", so this start finds a file it can read in full and has nothing
    // to copy or to tell.
    EXPECT_EQ(store()->getSecret(a, "kept"), "w");
    EXPECT_EQ(folder.entryList({ "ss.scs.damaged-*" }, QDir::Files).size(), 1) << "no copy at every start";
    EXPECT_TRUE(notifications.take().isEmpty());
}

TEST_F(SecretStoreTest, FilesAreReadOncePerSwitchOfAccount)
{
    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    secrets->hasSecret(a, "n");
    secrets->getSecret(a, "n");
    secrets->hasSecret(b, "n");
    secrets->getSecret(a, "n");
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    // The second question in a row about A is answered from memory. The one about B replaces what
    // was held for A, so the last question reads A's file again: two reads for A, one for B.
    // Neither file exists, and the attempt is logged all the same.
    EXPECT_EQ(count(records, mlog::LL_DEBUG, L"Чтение файла секретов для зыл аккаунта zyl://A"), 2);
    EXPECT_EQ(count(records, mlog::LL_DEBUG, L"Чтение файла секретов для зыл аккаунта zyl://B"), 1);
}

TEST_F(SecretStoreTest, TheLastSecretRemovedLeavesAnEmptyOwnerOnlyFile)
{
    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    secrets->setSecret(a, "n", "v");
    secrets->setSecret(a, "n", "");
    // The file is emptied and not deleted, for a deleted one would give "missing" here.
    EXPECT_EQ(bytes(a), QByteArray());
    EXPECT_EQ(permissions(a), kOwnerOnly);
    EXPECT_FALSE(store()->hasSecret(a, "n"));
}

TEST_F(SecretStoreTest, AFailedWriteIsReportedAndTriedAgain)
{
    QString const folder = a->storagePath();
    QDir(folder).removeRecursively();
    // A regular file takes the folder's name, without the final slash, so nothing can be created
    // below that path. Unlike withdrawn permissions, this stops a privileged user too.
    QFile blocker(folder.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a regular file where the folder should be";
    blocker.close();
    logRecords().take();

    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    secrets->setSecret(a, "n", "v");
    std::vector<CRecordingSink::Record> records = logRecords().take();
    EXPECT_EQ(
        count(records, mlog::LL_ERROR, L"the secret file " + NSecretPlugin::CPlugin::secretPath(a).toStdWString()), 1);
    // The record of a completed write must not appear when the write failed.
    EXPECT_EQ(count(records, mlog::LL_DEBUG, L"Записть файла секретов"), 0);

    QFile::remove(folder.chopped(1));
    QDir().mkpath(folder);
    // The same value is set once more. A store that compared it only with its memory would call it
    // unchanged and write nothing, and the secret would be gone at the next start.
    secrets->setSecret(a, "n", "v");
    records = logRecords().take();
    EXPECT_EQ(count(records, mlog::LL_DEBUG, L"Записть файла секретов"), 1) << "the change is written now";
    EXPECT_EQ(store()->getSecret(a, "n"), "v");
}

TEST_F(SecretStoreTest, NoRecordCarriesAValue)
{
    QString const value = QStringLiteral("sekr3t-Wert");
    // The calls go through writing, reading, the switch to another account, a change and a
    // removal, so that the records of all these roads are looked at.
    Ptr<NSecretPlugin::CPlugin> const secrets = store();
    secrets->setSecret(a, "n", value);
    secrets->hasSecret(a, "n");
    secrets->getSecret(a, "n");
    secrets->hasSecret(b, "n");
    Ptr<NSecretPlugin::CPlugin> const again = store();
    again->getSecret(a, "n");
    again->setSecret(a, "n", value + "2");
    again->setSecret(a, "n", "");
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    // Without this the loop below would also pass on an empty log.
    EXPECT_GT(records.size(), 10u);
    // Only the beginning of the value is looked for, which also finds the changed value and one
    // cut short.
    for (CRecordingSink::Record const& record : records)
        EXPECT_EQ(record.message.find(L"sekr3t"), std::wstring::npos)
            << QString::fromStdWString(record.message).toStdString();
}

} // namespace
