/*
 * Runs the controller of a settings file and the controller of the service's copy on one shared
 * store, with a temporary folder for the file and a fake server for the service. A test puts a
 * file in place or leaves it out, sets the fake's answers, calls begin() and then changes the
 * store, telling the controllers through modify(). Results are read from the store, the written
 * file and the calls the fake recorded. Most tests shorten the intervals to some tens of
 * milliseconds, and m_service stays null unless a test makes it, so the helpers check it first.
 */
#include "fakes/fakezylserver.h"
#include "filesettingcontroller.h"
#include "support/event_wait.h"
#include "support/notification_catcher.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "zylservercontroller.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/levels.h>
#include <zyl/settings/settingsstore.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

using namespace NSettings;

// Milliseconds. Waits for something that must not happen are multiples of these: settle(kSave * 3)
// lasts 120 ms, long enough for a second save due after 40 ms to show itself.
int const kSave = 40;
int const kServiceSave = 60;
int const kRetry = 20;

// Counts the writes of the file.
class CCountingFileController : public CFileSettingController
{
public:
    using CFileSettingController::CFileSettingController;

    // Raised before the base class writes, so it counts the attempts, whatever their outcome.
    int saves = 0;
    QList<qint64> saveTimes;
    // Invalid until a test starts it; saves made before that are recorded at time 0.
    QElapsedTimer clock;

protected:
    sequence::deferred_result<void> save() override
    {
        ++saves;
        saveTimes.append(clock.isValid() ? clock.elapsed() : 0);
        return CFileSettingController::save();
    }
};

int fileMode(QString const& a_path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(a_path).constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits: a regular file's 0100600 becomes
    // 0600.
    return int(info.st_mode & 0777);
}

// Lets timers that should not fire have their chance: what must not happen
// is checked after it, what must happen is waited for.
void settle(int a_ms = 10)
{
    QTest::qWait(a_ms);
}

bool waitFor(std::function<bool()> const& a_condition)
{
    return eventWait::until(a_condition);
}

// A negative version leaves the attribute out, as in a file that was never matched with the
// service. With 5, true and no groups the text is <settings version="5"
// server-modify="true"></settings>.
QString document(int a_version, bool a_serverModify, QString const& a_groups)
{
    QString attributes;
    if (a_version >= 0)
        attributes += QStringLiteral(" version=\"%1\"").arg(a_version);
    if (a_serverModify)
        attributes += QStringLiteral(" server-modify=\"true\"");
    // Both strings go in through a single arg() call, so a %1 or %2 inside the groups would not be
    // replaced in turn.
    return QStringLiteral("<settings%1>%2</settings>").arg(attributes, a_groups);
}

// The names go into the markup unescaped, so they have to be plain words. The value is written as
// an int element, which the tests expect back from the store as a qlonglong.
QString group(QString const& a_name, QString const& a_key, int a_value)
{
    return QStringLiteral("<group name=\"%1\"><setting><name>%2</name><value><int>%3</int></value></setting></group>")
        .arg(a_name, a_key)
        .arg(a_value);
}

class ControllerTest : public ::testing::Test
{
protected:
    // Tests with a table of cases call this again to get a new store, file controller, server and
    // account. The folder stays the same, and so does a file already in it until writeFile()
    // replaces it.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        makeStoreIn(m_folder);
        m_server = _new_ptr(new CFakeZylServer());
        m_account = _new_ptr(new CFakeZylAccount(m_folder.path() + '/'));
    }

    // A store anew, and its file controller of the settings' file in a_folder.
    void makeStoreIn(QTemporaryDir const& a_folder)
    {
        m_path = a_folder.filePath(QStringLiteral("setting.xml"));
        m_store = std::make_shared<CSettingsStore>();
        m_file = std::make_shared<CCountingFileController>(m_path, m_store);
        m_file->setIntervals(kSave, kRetry);
    }

    // Hands over the store, file controller and server that the fixture holds at this moment, so a
    // test that replaces one of them has to do so first. The fake's answers can still be changed
    // afterwards, since the fixture keeps the same server object.
    void makeService()
    {
        m_service
            = std::make_shared<CZylServerController>(QStringLiteral("settings"), m_store, m_file, m_server, m_account);
        m_service->setIntervals(kServiceSave, kRetry);
    }

    void writeFile(QString const& a_text)
    {
        // The file is closed when the function returns, so its text is complete on disk before a
        // controller reads it.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(a_text.toUtf8());
    }

    QDomElement fileRoot()
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument parsed;
        parsed.setContent(file.readAll());
        return parsed.documentElement();
    }

    // The file controller begins first, as the service controller weighs its copy against the
    // version read from the file. The settling at the end gives the answers of both time to reach
    // the store before a test looks at it.
    void begin()
    {
        m_file->begin();
        if (m_service)
            m_service->begin();
        settle();
    }

    bool savedAtLeast(int a_saves)
    {
        // Not an exact count, so a save too many does not stall the wait; tests that care about
        // the number check it after settling.
        return waitFor([&] { return m_file->saves >= a_saves; });
    }
    bool fileVersionBecomes(QString const& a_version)
    {
        // fileRoot() records a failure when the file can't be opened, so without the check for
        // existence a poll before the first save would fail the test.
        return waitFor([&] { return QFile::exists(m_path) && fileRoot().attribute("version") == a_version; });
    }

    // The store is set directly, so both controllers have to be told of the change here. A failing
    // ASSERT leaves this helper but not the test that called it.
    void change(QString const& a_key, QVariant const& a_value)
    {
        ASSERT_TRUE(m_store->set(a_key, QStringLiteral("g"), a_value));
        m_file->modify(false);
        if (m_service)
            m_service->modify();
    }

    // Declared first and so destroyed last: the fixture lets go of its controllers before the
    // folder is removed.
    QTemporaryDir m_folder;
    QString m_path;
    SettingsStorePtr m_store;
    std::shared_ptr<CCountingFileController> m_file;
    std::shared_ptr<CZylServerController> m_service;
    Ptr<CFakeZylServer> m_server;
    Ptr<CFakeZylAccount> m_account;
};

TEST_F(ControllerTest, MissingFileLoadsAndChangesAreWrittenOwnerOnly)
{
    begin();
    EXPECT_EQ(m_file->saves, 0) << "nothing is written while nothing changed";
    change("k", 1);
    // Comes well within the 40 ms of the first change, so both belong to one save.
    change("k", 2);
    ASSERT_TRUE(savedAtLeast(1));
    settle(kSave * 3);
    EXPECT_EQ(m_file->saves, 1) << "changes are coalesced";
    EXPECT_EQ(fileMode(m_path), 0600);
    EXPECT_EQ(fileRoot().attributes().count(), 0) << "no version is known";
    EXPECT_EQ(fileRoot().firstChildElement("group").attribute("name"), "g");
}

TEST_F(ControllerTest, ReplacedFileBecomesOwnerOnly)
{
    writeFile(document(-1, false, group("g", "k", 1)));
    // Readable by the group and others before the test, so the 0600 checked below has to come from
    // the save.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    begin();
    EXPECT_EQ(m_store->value("k", "g"), QVariant(qlonglong(1)));
    change("k", 5);
    ASSERT_TRUE(savedAtLeast(1));
    EXPECT_EQ(fileMode(m_path), 0600);
}

TEST_F(ControllerTest, ReadsVersionAttributes)
{
    struct Case
    {
        char const* text;
        int version;
        // Expected when a version is known and no change waits for the service: version 4 alone is
        // in step, version 4 with server-modify is not. A version that is no number reads as -1
        // and is not in step either.
        bool inStep;
    };
    Case const cases[] = {
        { "<settings version=\"4\"/>", 4, true },
        { "<settings version=\"4\" server-modify=\"TRUE\"/>", 4, false },
        { "<settings version=\"4\" server-modify=\"no\"/>", 4, true },
        { "<settings version=\"x\"/>", -1, false },
        { "<broken", -1, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        // A new store and file controller, so that no version read in the case before is left
        // over.
        SetUp();
        writeFile(QString::fromUtf8(c.text));
        begin();
        EXPECT_EQ(m_file->version(), c.version);
        EXPECT_EQ(m_file->inStep(), c.inStep);
    }
}

QString cutInSecondGroup()
{
    QString const whole = document(3, false, group("g", "k", 1) + group("h", "lost", 2));
    // The opening of the second group up to its name takes 15 characters, so 20 end the text at
    // <group name="h"><set. The first group is whole and the break falls inside a tag.
    return whole.left(whole.indexOf(QStringLiteral("<group name=\"h\"")) + 20);
}

// A NUL stopped the depth check and the DOM parser read on into the nesting.
QString nestingBehindANul()
{
    return QStringLiteral("<settings>") + QChar(0) + QStringLiteral("<a>").repeated(300000);
}

// What was read of a file that could not be read whole is saved beside a
// copy of the file, of which the user is told once.
TEST_F(ControllerTest, ADamagedFileIsKeptAsideBeforeTheStoreIsSaved)
{
    struct Case
    {
        char const* name;
        QString text;
        // The value of k expected after loading: 1 where the first group was read before the
        // break, invalid where nothing could be taken from the file.
        QVariant kept;
    };
    Case const cases[] = {
        { "cut after its first group", cutInSecondGroup(), qlonglong(1) },
        { "not xml at all", QStringLiteral("version=3 k=1"), QVariant() },
        { "another root", QStringLiteral("<html><body/></html>"), QVariant() },
        { "a NUL before deep nesting", nestingBehindANul(), QVariant() },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the search for copies does not find those of the cases
        // before.
        QTemporaryDir folder;
        makeStoreIn(folder);
        writeFile(c.text);
        // Made before begin(), because the user is told during loading.
        CNotificationCatcher notifications;
        begin();
        EXPECT_EQ(m_store->value("k", "g"), c.kept);
        QStringList const kept = QDir(folder.path()).entryList({ "setting.xml.damaged-*" }, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        QString const copy = folder.filePath(kept.first());
        QStringList const told = notifications.take();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(copy))) << told.first().toStdString();

        change("new", 5);
        ASSERT_TRUE(savedAtLeast(1));
        EXPECT_EQ(fileRoot().tagName(), "settings");
        // The second save shows that later writes neither touch the copy nor make another one.
        change("new", 6);
        ASSERT_TRUE(savedAtLeast(2));
        QFile copied(copy);
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), c.text.toUtf8());
        EXPECT_EQ(QDir(folder.path()).entryList({ "setting.xml.damaged-*" }, QDir::Files).size(), 1);
        EXPECT_TRUE(notifications.take().isEmpty()) << "told once";
        // The folder of this case goes at the end of the loop's body, while m_file is a member and
        // would live on with a path into it.
        m_file.reset();
    }
}

// Values and group names of blanks only, as written.
TEST_F(ControllerTest, SettingsOfBlanksComeBackFromTheFile)
{
    // A carriage return is the hard one: an XML parser turns a plain one into a line feed, so it
    // comes back as written only if the file holds it as a character reference.
    QStringList const blanks { " ", "\t", "\r", " \r\n ", "\n\r\t" };
    auto const key = [](int a_index) { return QStringLiteral("k%1").arg(a_index); };
    begin();
    for (int i = 0; i < blanks.size(); ++i) {
        ASSERT_TRUE(m_store->set(key(i), QStringLiteral("g"), blanks[i]));
        // Here the blanks are the group's name: five groups that differ in nothing but their
        // blanks, each with a key k.
        ASSERT_TRUE(m_store->set(QStringLiteral("k"), blanks[i], i));
    }
    m_file->modify(false);
    // Writes at once, so the file is complete before the second controller reads it.
    m_file->stop();
    ASSERT_EQ(m_file->saves, 1);

    // The store is empty again, so the values checked below can come from nowhere but the file.
    m_store = std::make_shared<CSettingsStore>();
    m_file = std::make_shared<CCountingFileController>(m_path, m_store);
    begin();
    for (int i = 0; i < blanks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_store->value(key(i), QStringLiteral("g")), QVariant(blanks[i]));
        EXPECT_EQ(m_store->value(QStringLiteral("k"), blanks[i]), QVariant(qlonglong(i)));
    }
}

TEST_F(ControllerTest, AWholeOrEmptyFileIsNotKeptAside)
{
    // The second text is empty: a file of no bytes counts as one without settings, not as a
    // damaged one.
    for (QString const& text : { document(2, false, group("g", "k", 1)), QString() }) {
        SCOPED_TRACE(text.toStdString());
        SetUp();
        writeFile(text);
        CNotificationCatcher notifications;
        begin();
        EXPECT_TRUE(QDir(m_folder.path()).entryList({ "setting.xml.damaged-*" }, QDir::Files).isEmpty());
        EXPECT_TRUE(notifications.take().isEmpty());
    }
}

TEST_F(ControllerTest, ChangeBeforeLoadingWinsOverTheFile)
{
    writeFile(document(-1, false, group("g", "k", 1) + group("g", "other", 3)));
    // Made before the file is read. Loading then has to merge: k keeps 9 although the file says 1,
    // and other, which was not changed, is taken from the file.
    change("k", 9);
    begin();
    EXPECT_EQ(m_store->value("k", "g"), QVariant(9));
    EXPECT_EQ(m_store->value("other", "g"), QVariant(qlonglong(3)));
    ASSERT_TRUE(savedAtLeast(1)) << "the change made while loading is saved";
    settle(kSave * 3);
    EXPECT_EQ(m_file->saves, 1);
}

TEST_F(ControllerTest, StopFlushesOnceAndOnlyWithChanges)
{
    begin();
    m_file->stop();
    EXPECT_EQ(m_file->saves, 0);
    // A stopped controller can be begun again and takes changes as before.
    m_file->begin();
    change("k", 1);
    m_file->stop();
    EXPECT_EQ(m_file->saves, 1) << "written at once";
    settle(kSave * 3);
    EXPECT_EQ(m_file->saves, 1) << "the pending timer does not save again";
}

TEST_F(ControllerTest, RetiredControllerNeverWritesAgain)
{
    begin();
    change("k", 1);
    m_file->retire();
    // Checked without any wait: retire() itself writes the change that was still pending.
    EXPECT_EQ(m_file->saves, 1);
    change("k", 2);
    // A version is stored in the file too, so this, like the change before it, would otherwise be
    // a reason to save.
    m_file->setVersion(8);
    settle(kSave * 3);
    EXPECT_EQ(m_file->saves, 1);
}

TEST_F(ControllerTest, ServiceCopyNewerThanTheFileWins)
{
    writeFile(document(3, false, group("g", "k", 1) + group("g", "localOnly", 2)));
    makeService();
    // Version 5 against 3 in a file with no server-modify: the service's 7 replaces the local 1,
    // while a setting the service lacks stays. Nothing has to be sent back.
    m_server->onGet = CFakeZylServer::copy(5, document(-1, false, group("g", "k", 7)));
    begin();
    EXPECT_EQ(m_store->value("k", "g"), QVariant(qlonglong(7)));
    EXPECT_EQ(m_store->value("localOnly", "g"), QVariant(qlonglong(2)));
    ASSERT_TRUE(fileVersionBecomes("5"));
    EXPECT_FALSE(fileRoot().hasAttribute("server-modify"));
    settle(kServiceSave * 2);
    EXPECT_TRUE(m_server->setCalls.isEmpty());
}

TEST_F(ControllerTest, PendingLocalChangesAreSentAndTheNewVersionRecorded)
{
    // The same version on both sides, but server-modify says that local changes were not sent yet.
    // So the merge goes the other way: the local 1 stands against the service's 2, and remote is
    // added.
    writeFile(document(5, true, group("g", "k", 1)));
    makeService();
    m_server->onGet = CFakeZylServer::copy(5, document(-1, false, group("g", "k", 2) + group("g", "remote", 3)));
    m_server->onSet = CFakeZylServer::accepted(6);
    begin();
    EXPECT_EQ(m_store->value("k", "g"), QVariant(qlonglong(1))) << "local values stand";
    EXPECT_EQ(m_store->value("remote", "g"), QVariant(qlonglong(3)));
    ASSERT_TRUE(waitFor([&] { return !m_server->setCalls.isEmpty(); }));
    // The version the changes are based on goes out with them; the 6 in the answer is then what
    // the file records.
    EXPECT_EQ(m_server->setCalls[0].version, 5);
    ASSERT_TRUE(fileVersionBecomes("6"));
    EXPECT_FALSE(fileRoot().hasAttribute("server-modify"));
    EXPECT_EQ(m_server->setCalls.size(), 1);
}

TEST_F(ControllerTest, LocalVersionAboveTheServiceTakesTheServiceCopy)
{
    // With 7 against the service's 5 the local settings are not merged but replaced, so stale
    // disappears.
    writeFile(document(7, false, group("g", "k", 1) + group("g", "stale", 4)));
    // Set in the store alone, in neither copy, to show that the replacement spares it.
    m_store->set("serverPassword", "zyl server", QStringLiteral("secret"));
    makeService();
    m_server->onGet = CFakeZylServer::copy(5, document(-1, false, group("g", "k", 2)));
    // Empties the records, so that the errors taken below were logged during begin().
    logRecords().take();
    begin();
    std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
    // The message is compared whole, its ending included, so this text has to change together with
    // the logged one.
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Не может быть чтоб локальная версия была больше серверно"),
        errors.end());
    EXPECT_EQ(m_store->value("k", "g"), QVariant(qlonglong(2)));
    EXPECT_FALSE(m_store->value("stale", "g").isValid());
    EXPECT_EQ(m_store->value("serverPassword", "zyl server"), QVariant("secret")) << "secrets are not on the service";
    EXPECT_TRUE(fileVersionBecomes("5"));
}

TEST_F(ControllerTest, BrokenServiceCopyKeepsTheLocalStore)
{
    writeFile(document(7, false, group("g", "k", 1)));
    makeService();
    // Well-formed, but with a root that is not settings, so nothing of it may reach the store.
    m_server->onGet = CFakeZylServer::copy(5, QStringLiteral("<foo/>"));
    begin();
    EXPECT_EQ(m_store->value("k", "g"), QVariant(qlonglong(1)));
    ASSERT_TRUE(waitFor([&] { return !m_server->setCalls.isEmpty(); })) << "the local settings replace the broken copy";
    // Sent with the service's version 5 and not the local 7, as the service's copy is the one
    // being replaced.
    EXPECT_EQ(m_server->setCalls[0].version, 5);
}

TEST_F(ControllerTest, SettingMissingOnTheServiceStartsAtVersionZero)
{
    // There is no file and the fake is given no answer, which stands for a service that does not
    // have the setting. The file is still written, with version 0 and the mark of changes to send.
    makeService();
    begin();
    ASSERT_TRUE(fileVersionBecomes("0"));
    EXPECT_EQ(fileRoot().attribute("server-modify"), "true");
    settle(kServiceSave * 2);
    EXPECT_TRUE(m_server->setCalls.isEmpty()) << "nothing is sent before a change";
    change("k", 1);
    ASSERT_TRUE(waitFor([&] { return !m_server->setCalls.isEmpty(); }));
    EXPECT_EQ(m_server->setCalls[0].version, 0);
}

TEST_F(ControllerTest, SecretsStayOutOfTheServiceCopy)
{
    makeService();
    begin();
    struct Key
    {
        char const* key;
        char const* group;
        QVariant value;
    };
    // The last two keys resemble the secret ones but must be sent, so leaving out every key that
    // mentions a password or belongs to these groups would fail the test.
    Key const keys[] = {
        { "serverPassword", "zyl server", QStringLiteral("p1") },
        { "default password", "startup", QStringLiteral("p2") },
        { "ProxyPassword", "connection", QStringLiteral("p3") },
        { "useServerPassword", "zyl server", true },
        { "default login", "startup", QStringLiteral("me") },
    };
    for (Key const& key : keys)
        m_store->set(key.key, key.group, key.value);
    m_service->modify();
    ASSERT_TRUE(waitFor([&] { return !m_server->setCalls.isEmpty(); }));
    QString const sent = m_server->setCalls[0].text;
    for (char const* secret : { "p1", "p2", "p3" })
        EXPECT_FALSE(sent.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(sent.contains(QLatin1String("useServerPassword")));
    EXPECT_TRUE(sent.contains(QLatin1String("default login")));
}

TEST_F(ControllerTest, FailingServiceLoadIsRetried)
{
    makeService();
    m_server->onGet = CFakeZylServer::thrown();
    begin();
    // Three calls, not two, show that a failed retry is followed by another.
    ASSERT_TRUE(waitFor([&] { return m_server->getCalls >= 3; }));
    m_server->onGet = CFakeZylServer::copy(2, document(-1, false, group("g", "k", 4)));
    ASSERT_TRUE(waitFor([&] { return m_store->value("k", "g").isValid(); }));
    m_service->stop();
    // Counted after stop(), then compared 80 ms later, the time of four retries.
    int const calls = m_server->getCalls;
    settle(kRetry * 4);
    EXPECT_EQ(m_server->getCalls, calls);
}

TEST_F(ControllerTest, RefusedVersionReloadsFromTheService)
{
    writeFile(document(2, false, QString()));
    makeService();
    m_server->onGet = CFakeZylServer::copy(2, document(-1, false, QString()));
    m_server->onSet = CFakeZylServer::wrongVersion();
    begin();
    // Set after the first load, so this copy is seen when the refused change makes the controller
    // load again. Its 8 then replaces the local 1, unlike changes that were merely waiting to be
    // sent.
    m_server->onGet = CFakeZylServer::copy(3, document(-1, false, group("g", "k", 8)));
    change("k", 1);
    ASSERT_TRUE(waitFor([&] { return m_server->getCalls == 2; }));
    EXPECT_TRUE(waitFor([&] { return m_store->value("k", "g") == QVariant(qlonglong(8)); })) << "the service copy wins";
    EXPECT_TRUE(fileVersionBecomes("3"));
}

TEST_F(ControllerTest, LateAnswerAfterDestructionIsDropped)
{
    makeService();
    sequence::deferred_result_controller<QPair<int, QString>> late;
    // The lambda holds a copy of the handle, and both refer to one result, so the test can answer
    // through its own after the controller is gone.
    m_server->onGet = [late] { return late; };
    begin();
    m_service.reset();
    late.toResult(qMakePair(4, document(-1, false, group("g", "k", 1))));
    settle();
    EXPECT_FALSE(m_store->value("k", "g").isValid());
}

TEST_F(ControllerTest, WithoutServiceClientTheSettingsStayLocal)
{
    m_server = nullptr;
    makeService();
    begin();
    change("k", 1);
    ASSERT_TRUE(savedAtLeast(1));
    // Three service intervals. A version recorded for the missing service would show as a second
    // save of the file.
    settle(kServiceSave * 3);
    EXPECT_EQ(m_file->version(), -1) << "no version is invented";
    EXPECT_EQ(m_file->saves, 1);
}

// The program's own intervals, 5 s for the file and 7 s for the service,
// run 25 times faster through the time seam: each is counted again from
// every change of a burst a "second" apart, so that neither writes before
// its interval has passed since the last change before it, and a burst
// whose gaps are all shorter is written once by each. A timer never fires
// early, and a busy machine may stretch the gaps: the checks hold for the
// gaps as they came.
TEST_F(ControllerTest, RealTimersCoalesceABurstOfChanges)
{
    // The scale makes 5 s into 200 ms, 7 s into 280 ms and the gap of one second into 40 ms.
    timeSeam::CScopedScale const faster(1.0 / 25);
    auto const scaled = [](int a_ms) { return qint64(timeSeam::scaled(std::chrono::milliseconds(a_ms)).count()); };
    // Both controllers are made here without setIntervals(), since those of the fixture's helpers
    // would run at the short test intervals.
    m_file = std::make_shared<CCountingFileController>(m_path, m_store);
    m_service
        = std::make_shared<CZylServerController>(QStringLiteral("settings"), m_store, m_file, m_server, m_account);
    begin();
    m_file->clock.start();
    // The server's clock was started earlier than the file's. Taking off its reading at this
    // moment brings both kinds of saves onto one scale.
    qint64 const serviceBase = m_server->clock.elapsed();
    QList<qint64> changes;
    for (int i = 0; i < 3; ++i) {
        if (i)
            QTest::qWait(int(scaled(1000)));
        // Read before the change is made, so the time measured up to a save can't come out shorter
        // than the timer's real wait.
        changes.append(m_file->clock.elapsed());
        change("k", i + 1);
    }
    QList<qint64> serviceSaves;
    // On a slow machine a save may fall between two changes, so the wait goes on until both
    // writers have saved after the last one.
    ASSERT_TRUE(waitFor([&] {
        return !m_file->saveTimes.isEmpty() && m_file->saveTimes.last() >= changes.last()
            && !m_server->setCalls.isEmpty() && m_server->setCalls.last().at - serviceBase >= changes.last();
    }));
    for (CFakeZylServer::SetCall const& call : m_server->setCalls)
        serviceSaves.append(call.at - serviceBase);
    struct Writer
    {
        char const* name;
        QList<qint64> saves;
        qint64 interval;
    };
    for (Writer const& writer :
        { Writer { "file", m_file->saveTimes, scaled(5000) }, Writer { "service", serviceSaves, scaled(7000) } }) {
        SCOPED_TRACE(writer.name);
        // A gap stretched to the interval or beyond rightly lets a write through in mid-burst, so
        // the single write is asked for only without such a gap.
        bool gapsShorter = true;
        for (int i = 1; i < changes.size(); ++i)
            gapsShorter = gapsShorter && changes[i] - changes[i - 1] < writer.interval;
        if (gapsShorter) {
            EXPECT_EQ(writer.saves.size(), 1) << "the burst is written once";
        }
        // Searches backwards for the latest change not after the save. With changes at 0, 40 and
        // 80 and a save at 281 it finds 80, and 201 passes the file's limit of 199. The one
        // millisecond less allows for clocks read in whole milliseconds.
        for (qint64 const save : writer.saves) {
            auto const before
                = std::find_if(changes.rbegin(), changes.rend(), [&](qint64 a_at) { return a_at <= save; });
            ASSERT_NE(before, changes.rend());
            EXPECT_GE(save - *before, writer.interval - 1) << "counted from the last change";
        }
    }
    EXPECT_EQ(fileMode(m_path), 0600);
}

} // namespace

// A file in another encoding than UTF-8, told by its declaration or its byte
// order mark, reads as the reader that judged it whole reads it.
TEST_F(ControllerTest, AFileOfAnotherEncodingReadsAsItWasJudged)
{
    QString const value = QStringLiteral("Привет");
    QString const body = QStringLiteral("<settings><group name=\"g\"><setting><name>k</name><value><string>%1</string>"
                                        "</value></setting></group></settings>")
                             .arg(value);
    struct Case
    {
        char const* name;
        QByteArray bytes;
    };
    Case const cases[] = {
        { "declared windows-1251",
            QTextCodec::codecForName("windows-1251")
                ->fromUnicode(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") + body) },
        { "UTF-16 by its mark", QTextCodec::codecForName("UTF-16LE")->fromUnicode(QChar(0xFEFF) + body) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        makeStoreIn(folder);
        {
            QFile file(m_path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Written as raw bytes, because writeFile() would encode the text as UTF-8.
            file.write(c.bytes);
        }
        begin();
        bool const keptAside = !QDir(folder.path()).entryList({ "setting.xml.damaged-*" }, QDir::Files).isEmpty();
        // Two outcomes pass: the value is read correctly, or the file was kept aside. A wrong or
        // missing value without a copy of the file fails.
        EXPECT_TRUE(m_store->value("k", "g") == QVariant(value) || keptAside)
            << m_store->value("k", "g").toString().toStdString();
        m_file.reset();
    }
}
