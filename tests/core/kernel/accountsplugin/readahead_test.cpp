// A returning user's profile read ahead on a worker while the start-up
// screen waits: the login builds its list from those trees without a read
// on the GUI thread, unless a file changed since; a damaged file is told at
// the login as without the read-ahead; one dropped by a quit or another
// login leaves the files as they were.
#include "profilereadahead.h"
#include "steppedfileread.h"
#include "steppedload_fixture.h"
#include "tree.h"

#include <weftline/sequence/deferred_result.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

namespace {

// Far above what the worker needs on a loaded machine; only a hang meets it.
constexpr int kWorkerEndMs = 120000;

// Holds every worker of the global pool, so that a read-ahead begun
// meanwhile waits to run, until released or gone.
class HeldPool
{
public:
    HeldPool()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_release.acquire(); });
    }
    ~HeldPool()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_count);
    }
    void release()
    {
        if (!m_released)
            m_release.release();
        m_released = true;
    }

private:
    int m_count;
    bool m_released = false;
    QSemaphore m_release;
};

bool workersEnd()
{
    return QThreadPool::globalInstance()->waitForDone(kWorkerEndMs);
}

class ReadAheadTest : public SteppedLoadTest
{
protected:
    ReadAheadTest() { writeZylContactOrders(); }

    void readAhead(QString const& a_uin = QStringLiteral("1234"))
    {
        world().accounts->readProfileAhead(a_uin, world().protocol(QStringLiteral("fake://")));
    }

    // The list and the Zyl contacts' a_orders written again, then read
    // ahead by a new world to the end.
    void readAheadAnew(QByteArray const& a_orders)
    {
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"), listBytes);
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"), a_orders);
        restart();
        readAhead();
        ASSERT_TRUE(workersEnd());
    }

    QString zylContactsPath() const
    {
        return profilePath(QStringLiteral("profile1")) + QStringLiteral("zylcontacts.xml");
    }

    // The whole list and each Zyl contact's properties, but the null id's.
    void expectWholeList()
    {
        EXPECT_EQ(zylContactCount(zylAccount), kListContacts);
        EXPECT_EQ(zylContactCount(zylAccount, "order"), kListContacts - 1);
    }

    // The login's files read with no read on the GUI thread since a_reads
    // was counted, its whole list, then its sign-on and success.
    void expectLoginWithoutReads(Ptr<defer::defer_base> const& a_result, int a_reads)
    {
        ASSERT_TRUE(filesRead());
        EXPECT_EQ(NAccountsPlugins::CSteppedFileRead::guiThreadReads(), a_reads);
        expectWholeList();
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(a_result));
        EXPECT_TRUE(a_result->m_success);
    }

    // A read-ahead to its end, then a login as expectLoginWithoutReads()
    // tells.
    void expectReadAheadLoginWithoutReads()
    {
        readAhead();
        ASSERT_TRUE(workersEnd());
        int const reads = NAccountsPlugins::CSteppedFileRead::guiThreadReads();
        Ptr<defer::defer_base> const result = login();
        ASSERT_TRUE(zylAccount && controller);
        expectLoginWithoutReads(result, reads);
    }

    QStringList profileFiles() const { return QDir(profilePath(QStringLiteral("profile1"))).entryList(QDir::Files); }
};

TEST_F(ReadAheadTest, TheLoginAfterAReadAheadReadsNoFileOnTheGuiThread)
{
    ASSERT_NO_FATAL_FAILURE(expectReadAheadLoginWithoutReads());
}

// The list read ahead is made into its objects while the user types, a
// slice a turn, and waits for the click: no sign-on, no save, no file
// written before it. The click ends the load at its next turn and signs on.
TEST_F(ReadAheadTest, TheListReadAheadIsMadeBeforeTheClickWhichEndsItsLoadAtOnce)
{
    readAhead();
    ASSERT_TRUE(workersEnd());
    Ptr<IZylAccount> const opened = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
    ASSERT_TRUE(opened);
    std::vector<int> counts;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { counts.push_back(zylContactCount(opened, "order")); });
    turn.start();
    ASSERT_TRUE(waitFor([&] { return zylContactCount(opened, "order") == kListContacts - 1; }));
    int const madeIn = int(counts.size());
    ASSERT_TRUE(waitFor([&] { return int(counts.size()) > madeIn + 20; }));
    turn.stop();
    EXPECT_GT(madeIn, 1) << "the objects are made over several turns";
    EXPECT_TRUE(world().accounts->zylAccountController(opened)->isLoading()) << "the load waits for the click";
    EXPECT_FALSE(signOnBegun());
    EXPECT_EQ(fileBytes(listPath()), listBytes);
    EXPECT_EQ(profileFiles(), QStringList({ "cl.xml", "zylcontacts.xml" }));

    int const reads = NAccountsPlugins::CSteppedFileRead::guiThreadReads();
    Ptr<defer::defer_base> const result = login();
    EXPECT_EQ(zylAccount, opened);
    ASSERT_TRUE(controller);
    int turns = 0;
    ASSERT_TRUE(waitFor([&] { return ++turns && !controller->isLoading(); }));
    EXPECT_LE(turns, 2) << "the click's load has only its end left";
    expectLoginWithoutReads(result, reads);
}

// The profile opened ahead and never clicked into goes with a quit, another
// read-ahead or another profile's login, unsaved: its files stay as they
// were, and the next login reads the whole list.
TEST_F(ReadAheadTest, AProfileOpenedAheadAndLeftLeavesItsFilesAsTheyWere)
{
    writeProfileFile(QStringLiteral("profile2"), QStringLiteral("cl.xml"),
        plainProfileList(QStringLiteral("Другой"), { plainProfileAccount("5678", "fake://") }));
    QByteArray const orders = fileBytes(zylContactsPath());
    struct Case
    {
        char const* name;
        std::function<void()> leave;
        // The profile's Zyl account is taken away: another one is in use.
        bool taken;
    };
    Case const cases[] = {
        { "the quit",
            [this] {
                sequence::deferred_result<void> const closed = world().plugins().close();
                ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
            },
            false },
        { "another read-ahead", [this] { readAhead(QStringLiteral("5678")); }, true },
        { "another profile's login",
            [this] {
                world().accounts->login(QStringLiteral("5678"), world().protocol(QStringLiteral("fake://")), "pw", {});
            },
            true },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        readAhead();
        ASSERT_TRUE(workersEnd());
        Ptr<IZylAccount> opened = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
        ASSERT_TRUE(opened);
        ASSERT_TRUE(waitFor([&] { return zylContactCount(opened) == kListContacts; }));
        opened = nullptr;
        c.leave();
        ASSERT_TRUE(workersEnd());
        processPostedEvents();
        EXPECT_EQ(!world().core->accountManager()->findZylAccountById(QStringLiteral("profile1")), c.taken);
        EXPECT_EQ(fileBytes(listPath()), listBytes);
        EXPECT_EQ(fileBytes(zylContactsPath()), orders);
        EXPECT_EQ(profileFiles(), QStringList({ "cl.xml", "zylcontacts.xml" }));
    }
    restart();
    Ptr<defer::defer_base> const again = login();
    ASSERT_TRUE(filesRead());
    expectWholeList();
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(again));
    EXPECT_TRUE(again->m_success);
}

// The login waits, the window answering, for a read-ahead that has not
// ended; the sign-on comes after the whole list.
TEST_F(ReadAheadTest, TheLoginWaitsForAReadAheadStillRunning)
{
    auto held = std::make_unique<HeldPool>();
    readAhead();
    int const reads = NAccountsPlugins::CSteppedFileRead::guiThreadReads();
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(zylAccount && controller);
    int turns = 0;
    ASSERT_TRUE(waitFor([&] { return ++turns > 20; }));
    EXPECT_TRUE(controller->isLoading());
    EXPECT_EQ(zylContactCount(zylAccount), 0);
    EXPECT_FALSE(signOnBegun());
    held.reset();
    expectLoginWithoutReads(result, reads);
}

// A file written after its read-ahead is read again at the login: what it
// holds now wins, before the profile's objects are made ahead of the click
// as after.
TEST_F(ReadAheadTest, AFileChangedAfterTheReadAheadIsReadAnew)
{
    QByteArray const shorter = QStringLiteral("<zyl_account><caption>Я</caption><accounts>%1</accounts>%2"
                                              "<cl_format>p_xml</cl_format></zyl_account>")
                                   .arg(plainProfileAccount("1234", "fake://"), plainProfileContacts("1234", 10))
                                   .toUtf8();
    QByteArray const noOrders = "<zyl_contacts/>";
    struct Case
    {
        char const* name;
        QString file;
        QByteArray bytes;
        int contacts;
        int ordered;
    };
    Case const cases[] = {
        { "the list", QStringLiteral("cl.xml"), shorter, 10, 9 },
        { "a property file", QStringLiteral("zylcontacts.xml"), noOrders, kListContacts, 0 },
    };
    QByteArray const orders = fileBytes(zylContactsPath());
    for (bool const madeAhead : { false, true }) {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(madeAhead ? "after the objects are made ahead" : "before");
            ASSERT_NO_FATAL_FAILURE(readAheadAnew(orders));
            Ptr<IZylAccount> const opened
                = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
            ASSERT_TRUE(opened);
            if (madeAhead) {
                ASSERT_TRUE(waitFor([&] { return zylContactCount(opened, "order") == kListContacts - 1; }));
            }
            writeProfileFile(QStringLiteral("profile1"), c.file, c.bytes);
            int const reads = NAccountsPlugins::CSteppedFileRead::guiThreadReads();
            Ptr<defer::defer_base> const result = login();
            // Made ahead from the old file, the profile is opened anew once
            // the objects made ahead are gone, and reads both files again.
            ASSERT_TRUE(waitFor([&] {
                zylAccount = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
                controller = zylAccount ? world().accounts->zylAccountController(zylAccount) : nullptr;
                return controller != nullptr;
            }));
            bool const claimed = zylAccount == opened;
            EXPECT_FALSE(madeAhead && claimed) << "the objects made ahead from the old file";
            ASSERT_TRUE(filesRead());
            EXPECT_EQ(NAccountsPlugins::CSteppedFileRead::guiThreadReads(), reads + (claimed ? 1 : 2))
                << (claimed ? "that file alone" : "the files the objects were made from");
            EXPECT_EQ(zylContactCount(zylAccount), c.contacts);
            EXPECT_EQ(zylContactCount(zylAccount, "order"), c.ordered);
            ASSERT_TRUE(signOn());
            ASSERT_TRUE(settles(result));
        }
    }
}

// Another process's write of the same size within the same tick of the
// file system's clock (or one that keeps the time, as a copy with its
// times does) leaves size and modification time as they were: what the
// file holds now still wins.
TEST_F(ReadAheadTest, AFileRewrittenWithItsSizeAndTimeIsReadAnew)
{
    QByteArray const orders = fileBytes(zylContactsPath());
    struct Case
    {
        char const* name;
        QString file;
        QByteArray bytes;
        QString caption;
        int ordered;
    };
    Case const cases[] = {
        { "the list", QStringLiteral("cl.xml"), QByteArray(listBytes).replace("Я", "Ю"), QStringLiteral("Ю"),
            kListContacts - 1 },
        { "a property file", QStringLiteral("zylcontacts.xml"),
            QByteArray(orders).replace("<N>order</N>", "<N>ordex</N>"), QStringLiteral("Я"), 0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(readAheadAnew(orders));
        QString const path = profilePath(QStringLiteral("profile1")) + c.file;
        QDateTime const modified = QFileInfo(path).lastModified();
        writeProfileFile(QStringLiteral("profile1"), c.file, c.bytes);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        ASSERT_EQ(QFileInfo(path).lastModified(), modified);
        Ptr<defer::defer_base> const result = login();
        ASSERT_TRUE(zylAccount && controller);
        ASSERT_TRUE(filesRead());
        EXPECT_EQ(zylAccount->pureCaption(), c.caption);
        EXPECT_EQ(zylContactCount(zylAccount, "order"), c.ordered);
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(result));
    }
}

// A text the writer keeps as it is, a control character of a caption or a
// name the network gave, is one the stream reader refuses: the list read
// ahead is still the one the login builds from, with no read of the whole
// file into a DOM in one turn of the GUI thread.
TEST_F(ReadAheadTest, AListHoldingAControlCharacterIsTakenFromTheReadAhead)
{
    // The group's id, its caption and its contacts' references alike.
    QByteArray const group = "\xD0\x94\xD1\x80\xD1\x83\xD0\xB7\xD1\x8C\xD1\x8F";
    ASSERT_TRUE(listBytes.contains("<caption>" + group + "</caption>"));
    writeProfileFile(
        QStringLiteral("profile1"), QStringLiteral("cl.xml"), QByteArray(listBytes).replace(group, group + '\x01'));
    restart();
    ASSERT_NO_FATAL_FAILURE(expectReadAheadLoginWithoutReads());
    EXPECT_TRUE(zylAccount->group(QString::fromUtf8(group + '\x01'))) << "the caption as it was written";
}

// The profile and its internal groups are there from the click on: what is
// set on them while the login waits for its read-ahead (seconds at a large
// list), as what is set after the property files without one, is not put
// back by their files' properties.
TEST_F(ReadAheadTest, APropertySetOnTheProfileOrAnInternalGroupAmidTheReadAheadOutlivesIt)
{
    writeMarkedProfileFiles();
    for (bool const held : { true, false }) {
        SCOPED_TRACE(held ? "the read-ahead running" : "the read-ahead done");
        restart();
        auto pool = held ? std::make_unique<HeldPool>() : nullptr;
        readAhead();
        if (!held) {
            ASSERT_TRUE(workersEnd());
        }
        Ptr<defer::defer_base> const result = login();
        ASSERT_TRUE(zylAccount && controller);
        Ptr<IZylContactGroup> internal;
        ASSERT_NO_FATAL_FAILURE(markAmidThePropertyFiles(internal));
        pool.reset();
        ASSERT_NO_FATAL_FAILURE(expectMarksOutliveTheFiles(internal, result));
    }
}

// The read-ahead tells nothing and keeps nothing aside, nor does the
// profile opened ahead of the click, however long the user types: the
// login does, as it does without one.
TEST_F(ReadAheadTest, ADamagedFileReadAheadIsKeptAsideAndToldAtTheLogin)
{
    QByteArray const cut = listBytes.left(listBytes.size() * 3 / 4);
    writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"), cut);
    world().gui->takeWarnings();
    readAhead();
    ASSERT_TRUE(workersEnd());
    int turns = 0;
    ASSERT_TRUE(waitFor([&] { return ++turns > 200; }));
    processPostedEvents();
    EXPECT_TRUE(world().gui->takeWarnings().empty());
    EXPECT_EQ(profileFiles(), QStringList({ "cl.xml", "zylcontacts.xml" }));

    login();
    ASSERT_TRUE(zylAccount && controller);
    ASSERT_TRUE(filesRead());
    EXPECT_TRUE(controller->isLocalListKeptAside());
    QDir const folder(profilePath(QStringLiteral("profile1")));
    QStringList const kept = folder.entryList({ "cl.xml.damaged-*" }, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(folder.filePath(kept.first())), cut);
    processPostedEvents();
    std::vector<QPair<QString, QString>> const warnings = world().gui->takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].second.contains(QDir::toNativeSeparators(folder.filePath(kept.first()))));
}

// A quit, or a login into another profile, while the read-ahead waits for
// its worker: the worker ends, and the profile's files are as they were.
TEST_F(ReadAheadTest, AReadAheadDroppedWhileItRunsLeavesTheFilesAsTheyWere)
{
    writeProfileFile(QStringLiteral("profile2"), QStringLiteral("cl.xml"),
        plainProfileList(QStringLiteral("Другой"), { plainProfileAccount("5678", "fake://") }));
    QByteArray const orders = fileBytes(zylContactsPath());
    {
        SCOPED_TRACE("the quit");
        HeldPool held;
        readAhead();
        sequence::deferred_result<void> const closed = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    }
    ASSERT_TRUE(workersEnd());
    EXPECT_EQ(fileBytes(listPath()), listBytes);
    EXPECT_EQ(fileBytes(zylContactsPath()), orders);
    EXPECT_EQ(profileFiles(), QStringList({ "cl.xml", "zylcontacts.xml" }));

    SCOPED_TRACE("another profile");
    restart();
    {
        HeldPool held;
        readAhead();
        Ptr<defer::defer_base> const result
            = world().accounts->login(QStringLiteral("5678"), world().protocol(QStringLiteral("fake://")), "pw", {});
        held.release();
        ASSERT_TRUE(filesRead());
        Ptr<IZylAccount> const other = world().core->accountManager()->findZylAccountById(QStringLiteral("profile2"));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->pureCaption(), QStringLiteral("Другой"));
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(result));
        EXPECT_TRUE(result->m_success);
    }
    ASSERT_TRUE(workersEnd());
    EXPECT_EQ(fileBytes(listPath()), listBytes);
    EXPECT_EQ(fileBytes(zylContactsPath()), orders);
}

// The worker's trees are those the stepped read makes on the GUI thread.
TEST_F(ReadAheadTest, TheReadAheadsTreesAreTheSteppedReads)
{
    QString const folder = profilePath(QStringLiteral("profile1"));
    QVector<NAccountsPlugins::CProfileReadAhead::File> const files
        = NAccountsPlugins::CZylAccountController::localFiles(folder);
    NAccountsPlugins::CProfileReadAhead ahead(QStringLiteral("profile1"), files);
    ASSERT_TRUE(workersEnd());
    ASSERT_TRUE(ahead.isDone());
    for (NAccountsPlugins::CProfileReadAhead::File const& file : files) {
        SCOPED_TRACE(file.path.toStdString());
        NSerialize::CNodePtr stepped;
        QFile opened(file.path);
        if (opened.open(QIODevice::ReadOnly)) {
            NAccountsPlugins::CSteppedFileRead read(opened, file.rootTag);
            while (!read.step()) { }
            stepped = read.tree();
            ASSERT_TRUE(stepped);
        }
        EXPECT_EQ(shape(ahead.take(file.path)), shape(stepped));
    }
}

// A sign-on refused after the whole list, then the user's next click: the
// files are read ahead again and the list is whole again, each Zyl contact
// with its properties.
TEST_F(ReadAheadTest, AfterARefusedSignOnTheNextLoginIsReadAheadAgain)
{
    readAhead();
    ASSERT_TRUE(workersEnd());
    Ptr<defer::defer_base> const first = login();
    ASSERT_TRUE(zylAccount && controller);
    ASSERT_TRUE(filesRead());
    ASSERT_TRUE(refuseSignOn());
    ASSERT_TRUE(settles(first));
    EXPECT_FALSE(first->m_success);

    ASSERT_NO_FATAL_FAILURE(expectReadAheadLoginWithoutReads());
}

// A file damaged by another writer after its read-ahead, before the load
// made ahead reaches it: nothing is kept aside or told while the user
// types; the click does both, once.
TEST_F(ReadAheadTest, AFileDamagedAfterTheReadAheadIsToldOnlyAtTheClick)
{
    QByteArray const orders = fileBytes(zylContactsPath());
    struct Case
    {
        char const* name;
        QString file;
        QByteArray bytes;
    };
    Case const cases[] = {
        { "the list cut", QStringLiteral("cl.xml"), listBytes.left(listBytes.size() * 3 / 4) },
        { "a property file of bad XML", QStringLiteral("zylcontacts.xml"), "<zyl_contacts><zyl_contact>" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDir folder(profilePath(QStringLiteral("profile1")));
        for (QString const& kept : folder.entryList({ "*.damaged-*" }, QDir::Files))
            folder.remove(kept);
        ASSERT_NO_FATAL_FAILURE(readAheadAnew(orders));
        writeProfileFile(QStringLiteral("profile1"), c.file, c.bytes);
        world().gui->takeWarnings();
        int turns = 0;
        ASSERT_TRUE(waitFor([&] { return ++turns > 200; }));
        processPostedEvents();
        EXPECT_TRUE(world().gui->takeWarnings().empty()) << "told before the click";
        EXPECT_EQ(profileFiles(), QStringList({ "cl.xml", "zylcontacts.xml" })) << "kept aside before the click";

        Ptr<defer::defer_base> const result = login();
        ASSERT_TRUE(waitFor([&] {
            zylAccount = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
            controller = zylAccount ? world().accounts->zylAccountController(zylAccount) : nullptr;
            return controller && !controller->isLoading();
        }));
        processPostedEvents();
        EXPECT_EQ(
            QDir(profilePath(QStringLiteral("profile1"))).entryList({ c.file + ".damaged-*" }, QDir::Files).size(), 1);
        EXPECT_EQ(world().gui->takeWarnings().size(), 1u);
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(result));
    }
}

// The profile read ahead again at once, its first Zyl account made ahead
// still going, or read ahead after another profile's: the click logs in.
TEST_F(ReadAheadTest, AProfileReadAheadAgainIsLoggedIntoAtTheClick)
{
    writeProfileFile(QStringLiteral("profile2"), QStringLiteral("cl.xml"),
        plainProfileList(QStringLiteral("Другой"), { plainProfileAccount("5678", "fake://") }));
    struct Case
    {
        char const* name;
        QStringList uins;
        // The event loop turns between the read-aheads and after them.
        bool turns;
    };
    Case const cases[] = {
        { "the same uin twice", { "1234", "1234" }, true },
        { "changed and typed back", { "1234", "5678", "1234" }, true },
        { "changed and typed back in one turn, the click at once", { "1234", "5678", "1234" }, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (QString const& uin : c.uins) {
            readAhead(uin);
            if (c.turns) {
                ASSERT_TRUE(workersEnd());
                processPostedEvents();
            }
        }
        Ptr<defer::defer_base> result;
        try {
            result = login();
        } catch (ICheckException* a_refusal) {
            ADD_FAILURE() << "the click refused: " << a_refusal->message().toStdString();
            a_refusal->Delete();
            continue;
        }
        ASSERT_TRUE(waitFor([&] {
            zylAccount = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
            controller = zylAccount ? world().accounts->zylAccountController(zylAccount) : nullptr;
            return (controller && !controller->isLoading()) || result->m_error;
        }));
        ASSERT_FALSE(result->m_error) << "the click refused";
        expectWholeList();
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(result));
        EXPECT_TRUE(result->m_success);
    }
}

// A profile signed on, and another of its uins in the login form: no second
// Zyl account is made ahead, and the click is refused as the profile is in
// use.
TEST_F(ReadAheadTest, AProfileInUseIsNotOpenedAheadAndItsOtherUinIsRefused)
{
    writeProfileFile(QStringLiteral("profile2"), QStringLiteral("cl.xml"),
        plainProfileList(QStringLiteral("Другой"),
            { plainProfileAccount("8765", "fake://"), plainProfileAccount("5678", "fake://") }));
    IProtocol* const protocol = world().protocol(QStringLiteral("fake://"));
    Ptr<defer::defer_base> const first = world().accounts->login(QStringLiteral("5678"), protocol, "pw", {});
    ASSERT_TRUE(filesRead());
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(first));
    ASSERT_TRUE(first->m_success);
    Ptr<IZylAccount> const open = world().core->accountManager()->findZylAccountById(QStringLiteral("profile2"));
    ASSERT_TRUE(open);
    auto const openController = world().accounts->zylAccountController(open);

    readAhead(QStringLiteral("8765"));
    ASSERT_TRUE(workersEnd());
    processPostedEvents();
    EXPECT_EQ(world().core->accountManager()->findZylAccountById(QStringLiteral("profile2")), open);
    EXPECT_EQ(world().accounts->zylAccountController(open), openController);

    QString refusal;
    Ptr<defer::defer_base> second;
    try {
        second = world().accounts->login(QStringLiteral("8765"), protocol, "pw", {});
    } catch (ICheckException* a_refusal) {
        refusal = a_refusal->message();
        a_refusal->Delete();
    }
    if (second) {
        ASSERT_TRUE(settles(second));
        EXPECT_FALSE(second->m_success);
    } else {
        EXPECT_TRUE(refusal.contains(QStringLiteral("уже используется"))) << refusal.toStdString();
    }
    EXPECT_EQ(world().core->accountManager()->findZylAccountById(QStringLiteral("profile2")), open);
    EXPECT_EQ(world().accounts->zylAccountController(open), openController);
}

// Every file under HOME and its bytes.
std::map<QString, QByteArray> homeFiles(QString const& a_home)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(a_home, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        files[path.mid(a_home.size())] = fileBytes(path);
    }
    return files;
}

// The profile made ahead appears to the other plug-ins (the settings among
// them) as a new Zyl account: left for a uin of no profile, it writes
// nothing anywhere under HOME, and leaves no Zyl account behind.
TEST_F(ReadAheadTest, AProfileOpenedAheadAndLeftWritesNothingUnderHome)
{
    world();
    processPostedEvents();
    std::map<QString, QByteArray> const before = homeFiles(home.path());
    readAhead();
    ASSERT_TRUE(workersEnd());
    Ptr<IZylAccount> opened = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
    ASSERT_TRUE(opened);
    ASSERT_TRUE(waitFor([&] { return zylContactCount(opened, "order") == kListContacts - 1; }));
    opened = nullptr;
    readAhead(QStringLiteral("99999"));
    int turns = 0;
    ASSERT_TRUE(waitFor([&] { return ++turns > 50; }));
    processPostedEvents();
    EXPECT_FALSE(world().core->accountManager()->findZylAccountById(QStringLiteral("profile1")));
    std::map<QString, QByteArray> const after = homeFiles(home.path());
    for (auto const& [path, bytes] : after) {
        auto const was = before.find(path);
        EXPECT_TRUE(was != before.end() && was->second == bytes) << "written: " << path.toStdString();
    }
    for (auto const& entry : before)
        EXPECT_TRUE(after.count(entry.first)) << "removed: " << entry.first.toStdString();
}

// Profiles typed one after another: the controller of each one left, with
// its load, its trees and the objects it made, is freed.
TEST_F(ReadAheadTest, TheControllersOfProfilesOpenedAheadAndLeftAreFreed)
{
    writeProfileFile(QStringLiteral("profile2"), QStringLiteral("cl.xml"),
        plainProfileList(QStringLiteral("Другой"), { plainProfileAccount("5678", "fake://") }));
    struct Typed
    {
        QString uin;
        QString profile;
    };
    Typed const typed[] = { { "1234", "profile1" }, { "5678", "profile2" }, { "1234", "profile1" } };
    std::vector<std::weak_ptr<NAccountsPlugins::CZylAccountController>> left;
    for (Typed const& t : typed) {
        SCOPED_TRACE(t.uin.toStdString());
        readAhead(t.uin);
        ASSERT_TRUE(workersEnd());
        ASSERT_TRUE(waitFor([&] {
            Ptr<IZylAccount> const opened = world().core->accountManager()->findZylAccountById(t.profile);
            return opened && world().accounts->zylAccountController(opened);
        }));
        Ptr<IZylAccount> const opened = world().core->accountManager()->findZylAccountById(t.profile);
        left.push_back(world().accounts->zylAccountController(opened));
    }
    readAhead(QStringLiteral("99999"));
    int turns = 0;
    ASSERT_TRUE(waitFor([&] { return ++turns > 50; }));
    processPostedEvents();
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_TRUE(left[i].expired()) << "the controller of the profile typed " << i + 1 << "th";
}

// A property file the load made ahead did not take from the read-ahead,
// absent then or read anew from the disk, and written before the click:
// what it holds at the click wins, as for a file taken from the read-ahead,
// and the quit's save keeps it.
TEST_F(ReadAheadTest, APropertyFileWrittenBeforeTheClickIsReadAnewWhenNotTakenAhead)
{
    QByteArray const orders = fileBytes(zylContactsPath());
    struct Case
    {
        char const* name;
        // What the file holds at the read-ahead (null: no file), then what
        // it holds before the load made ahead reaches it.
        QByteArray atRead;
        QByteArray beforeMade;
        // The load made ahead makes the list's objects; it stops at a file
        // it would read itself.
        int madeAhead;
    };
    Case const cases[] = {
        { "absent at the read-ahead", QByteArray(), QByteArray(), kListContacts },
        { "written after the read-ahead and again before the click", "<zyl_contacts/>", "<zyl_contacts/>", 0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(zylContactsPath());
        if (!c.atRead.isNull())
            writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"), c.atRead);
        restart();
        readAhead();
        ASSERT_TRUE(workersEnd());
        if (!c.beforeMade.isNull())
            writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"), c.beforeMade + " ");
        Ptr<IZylAccount> opened = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
        ASSERT_TRUE(opened);
        int turns = 0;
        ASSERT_TRUE(waitFor([&] { return ++turns > 200 && zylContactCount(opened) >= c.madeAhead; }));
        EXPECT_EQ(zylContactCount(opened), c.madeAhead);
        opened = nullptr;
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"), orders);
        Ptr<defer::defer_base> const result = login();
        ASSERT_TRUE(waitFor([&] {
            zylAccount = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
            controller = zylAccount ? world().accounts->zylAccountController(zylAccount) : nullptr;
            return controller && !controller->isLoading();
        }));
        EXPECT_EQ(zylContactCount(zylAccount, "order"), kListContacts - 1) << "the file as it is at the click";
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(result));
        zylAccount = nullptr;
        controller = nullptr;
        sequence::deferred_result<void> const closed = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
        EXPECT_EQ(fileBytes(zylContactsPath()).count("<N>order</N>"), kListContacts - 1)
            << "the properties written before the click, lost by the quit's save";
    }
}

} // namespace
