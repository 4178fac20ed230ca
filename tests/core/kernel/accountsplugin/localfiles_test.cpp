// The account controller's "cl.xml" with its sync marks, its property files
// and its delayed save.
#include "accountcontroller.h"
#include "contactlisterrors.h"
#include "fakes/login_world.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/levels.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccountfactory.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcontactgroupfactory.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

using NAccountsPlugins::CZylAccountController;

QString const kFilesProfile = QStringLiteral("p");

int filesLineCount(std::vector<std::wstring> const& a_lines, std::wstring const& a_prefix)
{
    return int(std::count_if(
        a_lines.begin(), a_lines.end(), [&](std::wstring const& a_line) { return a_line.rfind(a_prefix, 0) == 0; }));
}

class LocalFilesTest : public LoginTest
{
protected:
    ~LocalFilesTest() override
    {
        if (controller)
            controller->stop(false);
    }

    // The controller of the profile's Zyl account, initialised.
    void start(bool a_skipLocal)
    {
        Ptr<IZylAccount> const zylAccount = world().core->accountManager()->zylAccountFactory()->create(kFilesProfile);
        controller = std::make_shared<CZylAccountController>(world().accounts, zylAccount, cipher);
        controller->init(a_skipLocal);
    }

    QDomDocument savedList()
    {
        QFile file(profilePath(kFilesProfile) + "cl.xml");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        EXPECT_TRUE(document.setContent(file.readAll()));
        return document;
    }

    // The list's marks as the file carries them, after a forced save.
    QStringList savedMarks()
    {
        controller->setServerStateChanged();
        controller->stop(true);
        QStringList marks;
        QDomDocument const saved = savedList();
        for (QDomElement child = saved.documentElement().firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (child.tagName() == "cl_format" || child.tagName() == "version" || child.tagName() == "not_sync")
                marks << child.tagName() + '=' + child.text();
        }
        return marks;
    }

    std::shared_ptr<CZylAccountController> controller;
};

TEST_F(LocalFilesTest, TheSyncMarksCloseTheListAndComeBackAtLoad)
{
    start(true);
    controller->contactListModify(true);
    controller->setLastServerVerstion(17);
    EXPECT_EQ(savedMarks(), QStringList({ "cl_format=p_xml", "version=17", "not_sync=" }));
    EXPECT_EQ(savedList().documentElement().lastChildElement().tagName(), "not_sync");

    controller = nullptr;
    restart();
    start(false);
    EXPECT_EQ(controller->lastServerVersion(), 17);
    EXPECT_TRUE(controller->isNotSynced());
    EXPECT_FALSE(controller->isServerStateChanged());
}

TEST_F(LocalFilesTest, AVersionCountsOnlyAboveZeroAndNeverReachesTheTree)
{
    struct Case
    {
        char const* text;
        int version;
        QStringList marks;
    } const cases[] = {
        { "-3", -1, { "cl_format=p_xml" } },
        { "0", -1, { "cl_format=p_xml" } },
        { "abc", -1, { "cl_format=p_xml" } },
        { "17", 17, { "cl_format=p_xml", "version=17" } },
    };
    for (Case const& c : cases) {
        controller = nullptr;
        restart();
        writeProfileFile(kFilesProfile, "cl.xml",
            "<zyl_account><caption>Я</caption><accounts/><version>" + QByteArray(c.text)
                + "</version><cl_format>p_xml</cl_format></zyl_account>");
        start(false);
        EXPECT_EQ(controller->lastServerVersion(), c.version) << c.text;
        EXPECT_FALSE(controller->isNotSynced()) << c.text;
        EXPECT_EQ(savedMarks(), c.marks) << c.text;
    }
}

TEST_F(LocalFilesTest, AMissingListRefusesTheStartWithItsError)
{
    QDir(profilePath(kFilesProfile)).removeRecursively();
    bool expected = false;
    try {
        start(false);
    } catch (ICheckException* a_error) {
        expected = dynamic_cast<NAccountsPlugins::ContactListFileNotOpen*>(a_error) != nullptr;
        EXPECT_FALSE(a_error->message().isEmpty());
        a_error->Delete();
    }
    EXPECT_TRUE(expected);
}

// Deep enough to overflow the stack of the DOM parser.
QByteArray deepNesting()
{
    return QByteArray("<a>").repeated(300000);
}

// A list that is there but cannot be read is copied aside, the user is
// told where, and the profile opens with an empty list.
TEST_F(LocalFilesTest, ADamagedListIsKeptAsideAndTheProfileOpensEmpty)
{
    struct Case
    {
        char const* name;
        QByteArray text;
    } const cases[] = {
        { "truncated", "<zyl_account><accounts><account>" },
        { "foreign", "<html><body/></html>" },
        { "a plain list under another root", "<notes><cl_format>p_xml</cl_format></notes>" },
        { "nested too deep", "<zyl_account>" + deepNesting() },
        { "a NUL before deep nesting", QByteArray("<contact_list>\0", 15) + deepNesting() },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        controller = nullptr;
        restart();
        QDir folder(profilePath(kFilesProfile));
        folder.removeRecursively();
        writeProfileFile(kFilesProfile, "cl.xml", c.text);
        world().gui->takeWarnings();
        start(false);
        EXPECT_TRUE(controller->isLocalListKeptAside());
        QStringList const kept = folder.entryList({ "cl.xml.damaged-*" }, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        QFile copy(folder.filePath(kept.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.text);
        processPostedEvents();
        std::vector<QPair<QString, QString>> const warnings = world().gui->takeWarnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].first, "Ошибка");
        EXPECT_TRUE(warnings[0].second.contains(QDir::toNativeSeparators(copy.fileName())))
            << warnings[0].second.toStdString();
        controller->stop(false);
        controller = nullptr;
    }
}

TEST_F(LocalFilesTest, ABrokenPropertyFileIsLoggedAndTheStartGoesOn)
{
    writeProfileFile(kFilesProfile, "cl.xml", plainProfileList("Я", {}));
    writeProfileFile(kFilesProfile, "groups.xml", "<groups><group>");
    logRecords().take();
    start(false);
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    std::vector<std::wstring> errors;
    std::vector<std::wstring> infos;
    for (CRecordingSink::Record const& record : records)
        (record.level == mlog::LL_ERROR ? errors : infos).push_back(record.message);
    auto const parseError = std::find_if(errors.begin(), errors.end(),
        [](std::wstring const& a_line) { return a_line.rfind(L"Ошибка разбора файла контакт листа в xml: ", 0) == 0; });
    ASSERT_NE(parseError, errors.end());
    EXPECT_NE(parseError->find(L" line: 1 column: "), std::wstring::npos);
    EXPECT_EQ(filesLineCount(errors, L"Ошибка разбора файла контакт листа в xml: "), 1);
    EXPECT_EQ(filesLineCount(infos, L"Загрузить локально свойства contacts"), 1) << "the last kind is read too";
    EXPECT_EQ(filesLineCount(errors, L"Не удалось открыть фаил свойств "), 0) << "the files never written are no fault";
}

// A property file that cannot be used is copied aside before its kind is
// saved anew, and the user is told where, once per file.
TEST_F(LocalFilesTest, ADamagedPropertyFileIsKeptAsideAndTheUserTold)
{
    struct Case
    {
        char const* file;
        QByteArray text;
    } const cases[] = {
        { "groups.xml", "<groups><group>" },
        { "accounts.xml", "<groups/>" },
        { "zylaccount.xml", "not xml" },
        { "zylcontacts.xml", "<zyl_contacts><zyl_contact id=" },
        { "groups.xml", QByteArray("<groups>\0", 9) + deepNesting() },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        controller = nullptr;
        restart();
        QDir folder(profilePath(kFilesProfile));
        folder.removeRecursively();
        writeProfileFile(kFilesProfile, "cl.xml", plainProfileList("Я", {}));
        writeProfileFile(kFilesProfile, c.file, c.text);
        processPostedEvents();
        world().gui->takeWarnings();
        start(false);
        QStringList const kept = folder.entryList({ QString(c.file) + ".damaged-*" }, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        QFile copy(folder.filePath(kept.first()));
        controller->setServerStateChanged();
        controller->stop(true);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.text);
        processPostedEvents();
        std::vector<QPair<QString, QString>> const warnings = world().gui->takeWarnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].second.contains(QDir::toNativeSeparators(copy.fileName())))
            << warnings[0].second.toStdString();
        EXPECT_EQ(folder.entryList({ "*.damaged-*" }, QDir::Files).size(), 1) << "the other files are sound";
        controller = nullptr;
    }
}

// A list cut in half is kept aside and fetched anew, but the property files
// are read all the same: a damaged one is kept aside, and those of the
// list's objects, which come with the service copy, are not written over
// before it came.
TEST_F(LocalFilesTest, ThePropertyFilesBehindADamagedListAreReadAndKept)
{
    QByteArray const accounts = "<accounts>\n <account>\n  <id>fake://1001</id>\n  <properties>\n   <PC>\n    <P>\n"
                                "     <S>300</S>\n     <N>width</N>\n    </P>\n    <name>cl</name>\n   </PC>\n"
                                "  </properties>\n  <flags/>\n </account>\n</accounts>\n";
    QByteArray const zylAccountFile
        = "<zyl_account>\n <properties>\n  <PC>\n   <P>\n    <S>да</S>\n    <N>note</N>\n"
          "   </P>\n   <name>cl</name>\n  </PC>\n </properties>\n <flags/>\n</zyl_account>\n";
    QByteArray const groups = "<groups><group>";
    QByteArray list = plainProfileList("Я", { plainProfileAccount("1001", "fake://") });
    list.replace("<cl_format>", plainProfileContacts("1001", 1).toUtf8() + "<cl_format>");
    QDir folder(profilePath(kFilesProfile));
    writeProfileFile(kFilesProfile, "cl.xml", list.left(list.size() / 2));
    writeProfileFile(kFilesProfile, "accounts.xml", accounts);
    writeProfileFile(kFilesProfile, "zylaccount.xml", zylAccountFile);
    writeProfileFile(kFilesProfile, "groups.xml", groups);
    logRecords().take();
    start(false);
    ASSERT_TRUE(controller->isLocalListKeptAside());
    EXPECT_EQ(filesLineCount(logRecords().take(mlog::LL_INFO), L"Загрузить локально свойства "), 5);
    Ptr<IZylAccount> const zylAccount = controller->zylAccount();
    EXPECT_EQ(zylAccount->propertyValue(QStringLiteral("note"), QStringLiteral("cl")), QVariant(QStringLiteral("да")));
    QStringList const kept = folder.entryList({ "groups.xml.damaged-*" }, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile copy(folder.filePath(kept.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), groups);

    // The login brings its account back before the service copy comes.
    Ptr<IAccountFactory> const factory = world().core->accountManager()->accountFactory();
    factory->attach(factory->create(AccountUin(QStringLiteral("1001")), Protocol(QStringLiteral("fake://")),
        Network(QStringLiteral("fake")), zylAccount));
    controller->setServerStateChanged();
    controller->stop(true);
    QPair<QString, QByteArray> const unchanged[]
        = { { QStringLiteral("accounts.xml"), accounts }, { QStringLiteral("zylaccount.xml"), zylAccountFile } };
    for (auto const& file : unchanged) {
        QFile saved(folder.filePath(file.first));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().toStdString(), file.second.toStdString()) << file.first.toStdString();
    }
}

// The 10 s of the save, scaled to 200 ms, count again from each change of
// a burst 40 ms apart. A busy machine may stretch a gap past the interval,
// and a save in it is then due: the checks hold for the gaps as they came.
TEST_F(LocalFilesTest, ABurstOfChangesIsSavedOnceAfterTheLastOne)
{
    timeSeam::CScopedScale const fast(0.02);
    qint64 const interval = timeSeam::scaled(std::chrono::milliseconds(10000)).count();
    start(true);
    logRecords().take();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> changes;
    for (int change = 0; change < 3; ++change) {
        if (change > 0)
            QTest::qWait(40);
        changes.append(clock.elapsed());
        controller->contactListModify(false);
    }
    bool gapsShorter = true;
    for (int i = 1; i < changes.size(); ++i)
        gapsShorter = gapsShorter && changes[i] - changes[i - 1] < interval;
    ASSERT_TRUE(waitFor([] { return QFile::exists(QDir::homePath() + "/.ZYL/p/cl.xml"); }));
    if (!gapsShorter)
        GTEST_SKIP() << "a gap outlasted the interval: the save between is due";
    EXPECT_GE(clock.elapsed() - changes.last(), interval - 10) << "counted from the last change";
    QTest::qWait(int(2 * interval));
    EXPECT_EQ(filesLineCount(logRecords().take(mlog::LL_INFO), L"Сохранить контакт лист локально"), 1);
}

// Calls back before each timer event of the object it filters, and each
// queued call too when asked.
class CTimerEventWatch : public QObject
{
public:
    explicit CTimerEventWatch(std::function<void()> a_before, bool a_queuedCallsToo = false)
        : m_before(std::move(a_before))
        , m_queuedCallsToo(a_queuedCallsToo)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* a_event) override
    {
        if (a_event->type() == QEvent::Timer || (m_queuedCallsToo && a_event->type() == QEvent::MetaCall))
            m_before();
        return false;
    }

private:
    std::function<void()> m_before;
    bool m_queuedCallsToo;
};

// At a large list each file, and each section of the list, fills a good share
// of a turn of the GUI thread: a timed save does one a turn, the list last.
// The lines of each turn of the controller's timers that took a step of
// the save, from a change until the list's own step, the last.
std::vector<std::vector<std::wstring>> saveTurns(CZylAccountController* a_controller)
{
    logRecords().take();
    std::wstring const last = L"Сохранить контакт лист локально";
    std::wstring const prefixes[]
        = { last, L"Сохранить локально свойства ", L"Сохранить часть контакт листа локально: " };
    std::vector<std::vector<std::wstring>> turns;
    bool lastTaken = false;
    auto const takeTurn = [&] {
        std::vector<std::wstring> saves;
        for (CRecordingSink::Record const& record : logRecords().take()) {
            for (std::wstring const& prefix : prefixes) {
                if (record.message.rfind(prefix, 0) == 0)
                    saves.push_back(record.message);
            }
            lastTaken = lastTaken || record.message == last;
        }
        if (!saves.empty())
            turns.push_back(saves);
    };
    CTimerEventWatch watch(takeTurn);
    a_controller->installEventFilter(&watch);
    a_controller->contactListModify(false);
    bool const saved = eventWait::until([&] {
        takeTurn();
        return lastTaken;
    });
    a_controller->removeEventFilter(&watch);
    EXPECT_TRUE(saved);
    return turns;
}

TEST_F(LocalFilesTest, ATimedSaveTakesOneStepATurn)
{
    timeSeam::CScopedScale const fast(0.01);
    start(true);
    std::vector<std::vector<std::wstring>> const turns = saveTurns(controller.get());
    // A step past its time budget goes on in the next turn under the same
    // name, so a busy machine may show a section twice in a row.
    std::vector<std::wstring> steps;
    for (std::vector<std::wstring> const& turn : turns) {
        ASSERT_EQ(turn.size(), 1u) << "one step a turn";
        if (steps.empty() || steps.back() != turn.front())
            steps.push_back(turn.front());
    }
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps.front(), L"Сохранить локально свойства zyl account");
    EXPECT_EQ(steps.back(), L"Сохранить контакт лист локально");
}

// A long list's walks, of the Zyl contacts, of the contacts and of the Zyl
// contacts' properties, take a slice a turn, and the files come out as a
// whole save writes them.
TEST_F(LocalFilesTest, ALongListIsWalkedASliceATurn)
{
    timeSeam::CScopedScale const fast(0.01);
    int const contacts = int(NAccountsPlugins::CZylAccountSerailizator::kSaveSlice) * 2 + 1;
    QByteArray list = plainProfileList("Я", { plainProfileAccount("1001", "fake://") });
    list.replace("<cl_format>", plainProfileContacts("1001", contacts).toUtf8() + "<cl_format>");
    writeProfileFile(kFilesProfile, "cl.xml", list);
    start(false);
    std::vector<std::vector<std::wstring>> const turns = saveTurns(controller.get());
    std::map<std::wstring, int> turnsOf;
    for (std::vector<std::wstring> const& turn : turns) {
        EXPECT_EQ(turn.size(), 1u);
        ++turnsOf[turn.front()];
    }
    for (wchar_t const* sliced : { L"Сохранить локально свойства zyl cotnacts",
             L"Сохранить часть контакт листа локально: 2", L"Сохранить часть контакт листа локально: 3" })
        EXPECT_GE(turnsOf[sliced], 3) << sliced;
    EXPECT_EQ(turnsOf[L"Сохранить часть контакт листа локально: 0"], 1);
    auto const savedText = [&] {
        QFile file(profilePath(kFilesProfile) + "cl.xml");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The snapshot of the list, too, takes its slices before the write.
    ASSERT_TRUE(eventWait::until([&] { return savedText() != list; }));
    controller->stop(false);
    QByteArray const sliced = savedText();
    EXPECT_EQ(sliced.count("<contact>"), contacts);
    EXPECT_EQ(sliced.count("<zyl_contact>"), contacts);
    controller->setServerStateChanged();
    controller->stop(true);
    EXPECT_EQ(sliced.toStdString(), savedText().toStdString());
}

// A change after a section of the list was brought in line starts the save
// again; that section, unchanged since, is still written.
TEST_F(LocalFilesTest, ASectionSavedBeforeAChangeStillReachesTheFile)
{
    timeSeam::CScopedScale const fast(0.01);
    start(true);
    QString const path = profilePath(kFilesProfile) + "cl.xml";
    controller->contactListModify(false);
    ASSERT_TRUE(eventWait::until([&] { return QFile::exists(path); }));
    Ptr<IAccountFactory> const factory = world().core->accountManager()->accountFactory();
    Ptr<IAccount> const added = factory->create(AccountUin(QStringLiteral("4004")), Protocol(QStringLiteral("fake://")),
        Network(QStringLiteral("fake")), controller->zylAccount());
    factory->attach(added);
    logRecords().take();
    bool restarted = false;
    CTimerEventWatch watch([&] {
        for (CRecordingSink::Record const& record : logRecords().take()) {
            if (!restarted && record.message == L"Сохранить часть контакт листа локально: 0") {
                restarted = true;
                controller->contactListModify(false);
            }
        }
    });
    controller->installEventFilter(&watch);
    controller->contactListModify(false);
    bool const written = eventWait::until([&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("<uin>4004</uin>");
    });
    controller->removeEventFilter(&watch);
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(written);
}

// Its profile may be gone: a late report, such as the service's version,
// must not bring a save.
TEST_F(LocalFilesTest, AStoppedControllerSavesNoMore)
{
    timeSeam::CScopedScale const fast(0.01);
    start(true);
    controller->stop(false);
    logRecords().take();
    controller->setLastServerVerstion(5);
    controller->contactListModify(true);
    QTest::qWait(300);
    EXPECT_EQ(filesLineCount(logRecords().take(mlog::LL_INFO), L"Сохранить контакт лист локально"), 0);
    EXPECT_FALSE(QFile::exists(profilePath(kFilesProfile) + "cl.xml"));
}

TEST_F(LocalFilesTest, TheCurrentVersionChangesNothing)
{
    timeSeam::CScopedScale const fast(0.01);
    writeProfileFile(kFilesProfile, "cl.xml", plainProfileList("Я", {}));
    start(false);
    logRecords().take();
    controller->setLastServerVerstion(-1);
    EXPECT_FALSE(controller->isServerStateChanged());
    QTest::qWait(300);
    EXPECT_EQ(filesLineCount(logRecords().take(mlog::LL_INFO), L"Сохранить контакт лист локально"), 0);
}

TEST_F(LocalFilesTest, AFailedWriteKeepsTheOldListAndIsWrittenNextTime)
{
    timeSeam::CScopedScale const fast(0.01);
    start(true);
    QString const path = profilePath(kFilesProfile) + "cl.xml";
    ASSERT_TRUE(QDir().mkpath(path));
    logRecords().take();
    controller->contactListModify(false);
    std::vector<std::wstring> errors;
    ASSERT_TRUE(waitFor([&] {
        errors = logRecords().take(mlog::LL_ERROR);
        return !errors.empty();
    }));
    EXPECT_NE(errors.front().find(path.toStdWString()), std::wstring::npos);
    ASSERT_TRUE(QDir(path).removeRecursively());
    controller->contactListModify(false);
    EXPECT_TRUE(waitFor([&] { return QFileInfo(path).isFile(); })) << "written without a new change";
    EXPECT_TRUE((QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) == 0);
}

// A list with groups, Zyl contacts over both protocols, a status, property
// files of every kind and the sync marks, whose texts need escaping, saved
// as these exact bytes.
TEST_F(LocalFilesTest, ASavedProfileKeepsEveryByte)
{
    QString const zylId = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    QString const mailZylId = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
    writeProfileFile(kFilesProfile, "cl.xml",
        QStringLiteral(
            "<zyl_account><caption>Я</caption><accounts>"
            "<account><id>fake://1001</id><uin>1001</uin><protocol>fake://</protocol><network>fake</network>"
            "<settings><setting><S>a &amp; b</S><key>server</key></setting></settings></account>"
            "<account><id>fake://a@b</id><uin>a@b</uin><protocol>fakemail://</protocol>"
            "<network>fake</network></account></accounts>"
            "<groups><group><id>%3</id><caption>%3</caption></group><group><id>%4</id><caption>%4</caption></group>"
            "</groups><zyl_contacts><zyl_contact><id>%1</id><groups><id>%3</id></groups></zyl_contact>"
            "<zyl_contact><id>%2</id><groups><id>%4</id></groups></zyl_contact></zyl_contacts>"
            "<contacts><contact><id>fake://2002#1001</id><uin>2002</uin><account_id>fake://1001</account_id>"
            "<zyl_contact_id>%1</zyl_contact_id><groups><id>%3</id></groups></contact>"
            "<contact><id>fake://c@d#a@b</id><uin>c@d</uin><account_id>fake://a@b</account_id>"
            "<zyl_contact_id>%2</zyl_contact_id><groups><id>%4</id></groups></contact></contacts>"
            "<status>online<icon>5</icon><text>в пути</text></status>"
            "<cl_format>p_xml</cl_format></zyl_account>")
            .arg(zylId, mailZylId, QStringLiteral("Друзья &lt;&amp;&gt; \"все\""), QStringLiteral("  Работа  "))
            .toUtf8());
    start(false);
    Ptr<IZylAccount> const zylAccount = controller->zylAccount();
    QString const tricky = QString::fromUtf8(" a\"b'c<d>e&f]]>g\r\th\x01i\x1fj Ё😀 ");
    Ptr<IContact> const petr = zylAccount->contactById("fake://2002#1001");
    Ptr<IAccount> const icq = zylAccount->accountById("fake://1001");
    ASSERT_TRUE(petr && icq);
    zylAccount->setPureCaption(tricky);
    petr->setPureCaption(QStringLiteral("Петя <2>"));
    zylAccount->properties(QStringLiteral("cl")).setSerializable(true, true);
    zylAccount->setPropertyValue(QStringLiteral("note"), tricky, QStringLiteral("cl"));
    icq->properties(QStringLiteral("cl")).setSerializable(true, true);
    icq->setPropertyValue(QStringLiteral("width"), 300, QStringLiteral("cl"));
    for (Ptr<IIterator<IZylContactGroup>> it = zylAccount->groupsIterator(true); it->isValid(); it->next()) {
        it->value()->properties(QStringLiteral("cl")).setSerializable(true, true);
        it->value()->setPropertyValue(QStringLiteral("open"), true, QStringLiteral("cl"));
    }
    // One value to a set: the order of a set's values is not defined.
    for (Ptr<IIterator<IZylContact>> it = zylAccount->zylContacts(); it->isValid(); it->next()) {
        bool const first = it->value()->id() == zylId;
        it->value()->properties(QStringLiteral("cl")).setSerializable(true, true);
        it->value()->setPropertyValue(
            QStringLiteral("order"), first ? QVariant(2.5) : QVariant(QString("")), QStringLiteral("cl"));
    }
    controller->setLastServerVerstion(17);
    controller->contactListModify(true);
    controller->stop(true);

    for (char const* name : { "cl.xml", "zylaccount.xml", "accounts.xml", "groups.xml", "zylcontacts.xml" }) {
        SCOPED_TRACE(name);
        QFile saved(profilePath(kFilesProfile) + name);
        QFile expected(QStringLiteral(ZYL_SAVED_PROFILE) + '/' + name);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().toStdString(), expected.readAll().toStdString());
    }
}

// Captions, a group's texts and string properties of blanks only, in the
// list and in the property files, read back as they were written: a "\r"
// is written as a character reference. So do control characters, which
// are written raw, and the other blanks of Unicode.
TEST_F(LocalFilesTest, TextsOfBlanksOnlyComeBackAsWritten)
{
    struct Case
    {
        // The contact's caption, its Zyl contact's and its group's, which
        // is the group's id too, and the string properties'.
        QString contact;
        QString zylContact;
        QString group;
        QString property;
    } const cases[] = {
        { "   ", "\t \t", "\t \t", "   " },
        { "\r", " \r\n ", "\n\r\t", "\r" },
        { " \r\n ", "\n\r\t", "\r", " " },
        { "\n\r\t", "\r", " \r\n ", "\t" },
        { "\x01", "a\x1f", "\x02", "\x1f" },
        { "\u00a0", "\u3000", "\u2003", "\u00a0 " },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(QString(c.contact + '|' + c.zylContact + '|' + c.group + '|' + c.property)
                         .replace('\r', "\\r")
                         .replace('\n', "\\n")
                         .replace('\t', "\\t")
                         .toStdString());
        controller = nullptr;
        restart();
        QDir(profilePath(kFilesProfile)).removeRecursively();
        QByteArray list = plainProfileList("Я", { plainProfileAccount("1001", "fake://") });
        list.replace("<cl_format>", plainProfileContacts("1001", 1).toUtf8() + "<cl_format>");
        writeProfileFile(kFilesProfile, "cl.xml", list);
        start(false);
        Ptr<IZylAccount> zylAccount = controller->zylAccount();
        Ptr<IContact> contact = zylAccount->contactById("fake://5000#1001");
        ASSERT_TRUE(contact);
        contact->setPureCaption(c.contact);
        contact->zylContact()->setPureCaption(c.zylContact);
        Ptr<IZylContactGroupFactory> const groups = world().core->accountManager()->groupFactory();
        Ptr<IZylContactGroup> group = groups->create(c.group, zylAccount, QString());
        groups->attache(group);
        for (Ptr<ISmartObject> const& object : { Ptr<ISmartObject>(zylAccount), Ptr<ISmartObject>(group) }) {
            object->properties(QStringLiteral("cl")).setSerializable(true, true);
            object->setPropertyValue(QStringLiteral("note"), c.property, QStringLiteral("cl"));
        }
        controller->contactListModify(true);
        controller->stop(true);

        controller = nullptr;
        restart();
        start(false);
        zylAccount = controller->zylAccount();
        contact = zylAccount->contactById("fake://5000#1001");
        ASSERT_TRUE(contact);
        EXPECT_EQ(contact->pureCaption(), c.contact);
        EXPECT_EQ(contact->zylContact()->caption(), c.zylContact);
        group = zylAccount->groupById(c.group);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->caption(), c.group);
        EXPECT_EQ(zylAccount->propertyValue(QStringLiteral("note"), QStringLiteral("cl")), QVariant(c.property));
        EXPECT_EQ(group->propertyValue(QStringLiteral("note"), QStringLiteral("cl")), QVariant(c.property));
        controller->stop(false);
    }
}

// A long list, and a change of it and of an object of each property kind.
class StopSaveTest : public LocalFilesTest
{
protected:
    static Ptr<IZylContact> zylContactOf(CZylAccountController& a_controller, char const* a_contact)
    {
        return a_controller.zylAccount()->contactById(QString::fromLatin1(a_contact))->zylContact();
    }
    static int longList() { return int(NAccountsPlugins::CZylAccountSerailizator::kSaveSlice) * 2 + 1; }

    void writeLongList()
    {
        QDir(profilePath(kFilesProfile)).removeRecursively();
        QByteArray list = plainProfileList("Я", { plainProfileAccount("1001", "fake://") });
        list.replace("<cl_format>", plainProfileContacts("1001", longList()).toUtf8() + "<cl_format>");
        writeProfileFile(kFilesProfile, "cl.xml", list);
    }

    // The profile of the long list, logged into; its controller. The
    // plug-in follows its Zyl account's changes, as once the program's
    // plug-ins are prepared.
    std::shared_ptr<CZylAccountController> loginLongList()
    {
        writeLongList();
        world().accounts->setupInterconnections();
        Ptr<defer::defer_base> const login = world().accounts->login(
            QStringLiteral("1001"), world().protocol(QStringLiteral("fake://")), QStringLiteral("pw"), {});
        EXPECT_TRUE(signOn());
        EXPECT_TRUE(settles(login) && login->m_success);
        return world().accounts->zylAccountController(world().activeZylAccount());
    }

    static void changeEveryFile(Ptr<IZylAccount> const& a_zylAccount)
    {
        Ptr<IContact> const contact = a_zylAccount->contactById("fake://5000#1001");
        ASSERT_TRUE(contact);
        contact->setPureCaption(QStringLiteral("Петя <2>"));
        std::vector<Ptr<ISmartObject>> const objects { a_zylAccount, a_zylAccount->accountById("fake://1001"),
            a_zylAccount->groupById(QStringLiteral("Друзья")), contact->zylContact(), contact };
        for (Ptr<ISmartObject> const& object : objects) {
            ASSERT_TRUE(object);
            object->properties(QStringLiteral("cl")).setSerializable(true, true);
            object->setPropertyValue(QStringLiteral("note"), QStringLiteral("да"), QStringLiteral("cl"));
        }
    }

    // A timed save, brought on soon, of changeEveryFile() and of what
    // a_beside changes with it, told to the controller as a user's change
    // or not.
    void saveEveryFileTimed(CZylAccountController& a_saving, bool a_byUser, std::function<void()> const& a_beside = {})
    {
        QByteArray const before = savedListText();
        timeSeam::CScopedScale const fast(0.01);
        changeEveryFile(a_saving.zylAccount());
        if (a_beside)
            a_beside();
        a_saving.contactListModify(a_byUser);
        ASSERT_TRUE(waitFor([&] { return savedListText() != before; })) << "the list is written last";
    }

    // The plug-ins' close, as the quit runs it, to its end.
    void closePlugins()
    {
        // Its bound stays far off, however busy the machine.
        timeSeam::CScopedScale const patient(1000);
        sequence::deferred_result<void> const closed = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    }

    // The Zyl contact that the sign-on makes has an id of its own each run.
    std::map<std::string, QByteArray> savedFiles()
    {
        QRegularExpression const madeAnew(QStringLiteral("\\{(?!00000000-)[0-9a-f-]{36}\\}"));
        std::map<std::string, QByteArray> files;
        for (char const* name :
            { "cl.xml", "zylaccount.xml", "accounts.xml", "groups.xml", "zylcontacts.xml", "contacts.xml" }) {
            QFile file(profilePath(kFilesProfile) + name);
            QString const text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            files[name] = QString(text).replace(madeAnew, QStringLiteral("{made anew}")).toUtf8();
        }
        return files;
    }

    QByteArray savedListText()
    {
        QFile file(profilePath(kFilesProfile) + "cl.xml");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The files after the core's close, as the quit runs it: the Zyl
    // account disconnects, and the plug-ins close.
    std::map<std::string, QByteArray> filesAfterClose()
    {
        // Its bound stays far off, however busy the machine.
        timeSeam::CScopedScale const patient(1000);
        world().core->close(false);
        EXPECT_TRUE(waitFor([&] { return world().application->canDestroyCalls > 0; }));
        return savedFiles();
    }
};

// Empty when equal, else the texts from a little before where they first differ:
// a comparison's own diff of two long files would take gigabytes.
std::string firstDifference(QByteArray const& a_text, QByteArray const& a_expected)
{
    if (a_text == a_expected)
        return {};
    int at = 0;
    while (at < a_text.size() && at < a_expected.size() && a_text[at] == a_expected[at])
        ++at;
    int const from = std::max(0, at - 80);
    return "at " + std::to_string(at) + ": " + a_text.mid(from, 160).toStdString() + " / expected "
        + a_expected.mid(from, 160).toStdString();
}

// The step lines of each turn of the controller's timers, and whether the
// awaited result had completed before it.
struct StopTurn
{
    std::vector<std::wstring> steps;
    bool stopDone = false;
};

std::vector<std::wstring> saveStepLines()
{
    std::wstring const prefixes[] = { L"Сохранить контакт лист локально", L"Сохранить локально свойства ",
        L"Сохранить часть контакт листа локально: " };
    std::vector<std::wstring> steps;
    for (CRecordingSink::Record const& record : logRecords().take()) {
        for (std::wstring const& prefix : prefixes) {
            if (record.message.rfind(prefix, 0) == 0)
                steps.push_back(record.message);
        }
    }
    return steps;
}

// The quit's save of a long list, through the plug-ins' close, takes one
// step a turn, the list before the property files, and the close ends only
// once the files are written; they are those that a timed save and a save
// in one go write.
TEST_F(StopSaveTest, TheQuitSavesAStepATurnAndEndsWithTheFilesOfTheOtherSaves)
{
    enum class Save
    {
        Whole,
        Timed,
        Quit
    };
    std::map<Save, std::map<std::string, QByteArray>> saved;
    for (Save const save : { Save::Whole, Save::Timed, Save::Quit }) {
        SCOPED_TRACE(int(save));
        restart();
        std::shared_ptr<CZylAccountController> const saving = loginLongList();
        ASSERT_TRUE(saving);
        Ptr<IZylAccount> const zylAccount = saving->zylAccount();
        QByteArray const before = savedListText();
        // A timed save comes soon after the change.
        timeSeam::CScopedScale const fast(save == Save::Timed ? 0.01 : 1.0);
        changeEveryFile(zylAccount);
        saving->contactListModify(true);
        switch (save) {
        case Save::Whole:
            saving->stop(true);
            break;
        case Save::Timed:
            ASSERT_TRUE(waitFor([&] { return savedListText() != before; })) << "the list is written last";
            saving->stop(false);
            break;
        case Save::Quit: {
            logRecords().take();
            std::vector<StopTurn> turns;
            sequence::deferred_result<void> closed;
            CTimerEventWatch watch([&] { turns.push_back({ saveStepLines(), closed.is_complited() }); });
            saving->installEventFilter(&watch);
            // Its bound stays far off, however busy the machine.
            timeSeam::CScopedScale const patient(1000);
            closed = world().plugins().close();
            // The list's last step may end the save in its own turn.
            closed.add_callback([&] { turns.push_back({ saveStepLines(), false }); });
            ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
            saving->removeEventFilter(&watch);
            EXPECT_TRUE(closed.is_execute_callback());
            // Logged by the last turns, before the close ended.
            turns.push_back({ saveStepLines(), false });
            QCoreApplication::processEvents();
            EXPECT_TRUE(saveStepLines().empty()) << "nothing is saved once the close ended";
            std::vector<std::wstring> steps;
            for (StopTurn const& turn : turns) {
                EXPECT_LE(turn.steps.size(), 1u) << "one step a turn";
                steps.insert(steps.end(), turn.steps.begin(), turn.steps.end());
                EXPECT_TRUE(turn.steps.empty() || !turn.stopDone) << "the close waits for the save";
            }
            EXPECT_GE(steps.size(), 10u) << "five kinds, the list's sections, the list";
            auto const list = std::find(steps.begin(), steps.end(), L"Сохранить контакт лист локально");
            ASSERT_NE(list, steps.end());
            EXPECT_EQ(std::count_if(list, steps.end(),
                          [](std::wstring const& a_step) { return a_step.rfind(L"Сохранить часть", 0) == 0; }),
                0)
                << "every section before the list";
            EXPECT_EQ(std::count_if(steps.begin(), list,
                          [](std::wstring const& a_step) { return a_step.rfind(L"Сохранить локально", 0) == 0; }),
                0)
                << "the property files after the list";
            EXPECT_GE(std::count(steps.begin(), steps.end(), L"Сохранить часть контакт листа локально: 3"), 3)
                << "a long walk takes a slice a turn";
            break;
        }
        }
        saved[save] = savedFiles();
        EXPECT_EQ(saved[save]["cl.xml"].count("<contact>"), longList());
        EXPECT_TRUE(saved[save]["cl.xml"].contains("Петя &lt;2>"));
    }
    for (auto const& file : saved[Save::Whole]) {
        SCOPED_TRACE(file.first);
        EXPECT_EQ(firstDifference(saved[Save::Timed][file.first], file.second), "");
        EXPECT_EQ(firstDifference(saved[Save::Quit][file.first], file.second), "");
    }
}

// Changes while the quit saves, one its Zyl account reports and then a
// user's edit, each made once every section is in line, while the list is
// written, start the steps again: the list gets both, and the edit's mark
// beside the recorded version.
TEST_F(StopSaveTest, ChangesWhileTheQuitSavesReachTheListWithTheirMarks)
{
    std::shared_ptr<CZylAccountController> const saving = loginLongList();
    ASSERT_TRUE(saving);
    saving->setLastServerVerstion(17);
    QObject* const zylAccount = saving->zylAccount()->getQObject();
    Ptr<IContact> const reported = saving->zylAccount()->contactById("fake://5001#1001");
    Ptr<IContact> const edited = saving->zylAccount()->contactById("fake://5002#1001");
    ASSERT_TRUE(reported && edited);
    logRecords().take();
    int listSteps = 0;
    CTimerEventWatch watch(
        [&] {
            std::vector<std::wstring> const steps = saveStepLines();
            if (!std::count(steps.begin(), steps.end(), L"Сохранить контакт лист локально"))
                return;
            if (++listSteps == 1) {
                reported->setPureCaption(QStringLiteral("Поздний"));
                QMetaObject::invokeMethod(zylAccount, "contactListDataChanged");
            } else if (listSteps == 2) {
                // The caption's setter announces nothing: the edit changes
                // the list's data, as the report does.
                edited->setPureCaption(QStringLiteral("Правка"));
                QMetaObject::invokeMethod(zylAccount, "contactListDataChanged");
                QMetaObject::invokeMethod(zylAccount, "contactListChangedByUser", Q_ARG(bool, true));
            }
        },
        true);
    // The list's step ends in one turn: the next event, the writer's report
    // among them, comes while its file is written.
    QCoreApplication::instance()->installEventFilter(&watch);
    ASSERT_NO_FATAL_FAILURE(closePlugins());
    QCoreApplication::instance()->removeEventFilter(&watch);
    EXPECT_EQ(listSteps, 3);
    QByteArray const text = savedListText();
    EXPECT_TRUE(text.contains("<caption>Поздний</caption>"));
    EXPECT_TRUE(text.contains("<caption>Правка</caption>"));
    EXPECT_TRUE(text.contains("<version>17</version>"));
    EXPECT_TRUE(text.contains("<not_sync"));
    EXPECT_EQ(text.count("<contact>"), longList());
    EXPECT_TRUE(saving->stopSaving().is_complited()) << "a stopped controller has nothing to save";
}

// After a timed save, the list's changes are saved by their marks: a
// server's report before the quit and another one amid each of the quit's
// steps of the contacts' lists both reach the file.
TEST_F(StopSaveTest, ReportsAmidTheQuitsMarkedSaveReachTheList)
{
    for (wchar_t const* const amid : { L"Сохранить часть контакт листа локально: 2",
             L"Сохранить часть контакт листа локально: 3", L"Сохранить контакт лист локально" }) {
        SCOPED_TRACE(QString::fromWCharArray(amid).toStdString());
        restart();
        std::shared_ptr<CZylAccountController> const saving = loginLongList();
        ASSERT_TRUE(saving);
        Ptr<IZylAccount> const zylAccount = saving->zylAccount();
        ASSERT_NO_FATAL_FAILURE(saveEveryFileTimed(*saving, true));
        auto& server = dynamic_cast<IAccountInternal&>(*zylAccount->accountById(QStringLiteral("fake://1001")));
        server.onContactUpdated(QStringLiteral("5001"), { { PROPERTIES::Caption, QStringLiteral("Раньше") } }, 0);
        logRecords().take();
        bool reported = false;
        int markedSaves = 0;
        CTimerEventWatch watch([&] {
            std::vector<std::wstring> steps;
            for (CRecordingSink::Record const& record : logRecords().take()) {
                steps.push_back(record.message);
                markedSaves += record.message.rfind(L"Записать изменившиеся контакты: ", 0) == 0;
            }
            if (reported || std::find(steps.begin(), steps.end(), std::wstring(amid)) == steps.end())
                return;
            reported = true;
            server.onContactUpdated(QStringLiteral("5002"), { { PROPERTIES::Caption, QStringLiteral("Посреди") } }, 0);
        });
        saving->installEventFilter(&watch);
        ASSERT_NO_FATAL_FAILURE(closePlugins());
        saving->removeEventFilter(&watch);
        EXPECT_TRUE(reported);
        EXPECT_GE(markedSaves, 1) << "the contacts' list is saved by its marks";
        QByteArray const text = savedListText();
        EXPECT_TRUE(text.contains("<caption>Раньше</caption>"));
        EXPECT_TRUE(text.contains("<caption>Посреди</caption>"));
        EXPECT_EQ(text.count("<contact>"), longList());
    }
}

// A contact's picture that the server sends without its key, after a timed
// save, is the contact's card in the list the quit writes.
TEST_F(StopSaveTest, APictureWithoutItsKeyReachesTheListAtTheQuit)
{
    std::shared_ptr<CZylAccountController> const saving = loginLongList();
    ASSERT_TRUE(saving);
    Ptr<IZylAccount> const zylAccount = saving->zylAccount();
    ASSERT_NO_FATAL_FAILURE(saveEveryFileTimed(*saving, true));
    QByteArray const saved = savedListText();
    auto& server = dynamic_cast<IAccountInternal&>(*zylAccount->accountById(QStringLiteral("fake://1001")));
    QFile picture(QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    server.onContactUpdated(QStringLiteral("5001"), { { PROPERTIES::Icon, picture.readAll() } }, 0);
    ASSERT_FALSE(zylAccount->contactById(QStringLiteral("fake://5001#1001"))->avatar().isEmpty());
    ASSERT_NO_FATAL_FAILURE(closePlugins());
    QByteArray const text = savedListText();
    EXPECT_GT(text.count("<IMG_ID>"), saved.count("<IMG_ID>"));
}

// A list that changes at every turn never lets the steps end: at the
// bound the rest is saved in one go, the last change with it.
TEST_F(StopSaveTest, AStopSaveThatOutlastsItsBoundEndsInOneGo)
{
    writeLongList();
    start(false);
    Ptr<IContact> const contact = controller->zylAccount()->contactById("fake://5001#1001");
    ASSERT_TRUE(contact);
    int changes = 0;
    CTimerEventWatch watch([&] {
        contact->setPureCaption(QStringLiteral("Имя %1").arg(++changes));
        controller->contactListModify(false);
    });
    controller->installEventFilter(&watch);
    logRecords().take();
    timeSeam::CScopedScale const fast(0.01);
    sequence::deferred_result<void> const stopped = controller->stopSaving();
    ASSERT_TRUE(waitFor([&] { return stopped.is_complited(); }));
    controller->removeEventFilter(&watch);
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    EXPECT_EQ(filesLineCount(warnings, L"the save at the stop outlasted its limit"), 1);
    QByteArray const text = savedListText();
    EXPECT_TRUE(text.contains(QStringLiteral("<caption>Имя %1</caption>").arg(changes).toUtf8())) << changes;
    EXPECT_EQ(text.count("<contact>"), longList());
}

// The quit's save after a timed save that held every change ends at once,
// without a walk of the list, and leaves the files as they were; a change
// since that save is walked and written.
TEST_F(StopSaveTest, TheQuitWritesOnlyWhenTheListChangedSinceTheLastSave)
{
    QByteArray const mark = "<!-- left by the timed save -->\n";
    for (bool const changedSince : { false, true }) {
        SCOPED_TRACE(changedSince ? "a change since the save" : "none since");
        restart();
        std::shared_ptr<CZylAccountController> const saving = loginLongList();
        ASSERT_TRUE(saving);
        Ptr<IZylAccount> const zylAccount = saving->zylAccount();
        ASSERT_NO_FATAL_FAILURE(saveEveryFileTimed(*saving, true));
        std::map<std::string, QByteArray> marked = savedFiles();
        for (auto& [name, text] : marked) {
            if (text.isEmpty())
                continue;
            text += mark;
            QFile file(profilePath(kFilesProfile) + name.c_str());
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(mark);
        }
        if (changedSince) {
            zylAccount->contactById("fake://5001#1001")->setPureCaption(QStringLiteral("Позже"));
            saving->contactListModify(false);
        }
        timeSeam::CScopedScale const patient(1000);
        sequence::deferred_result<void> const stopped = saving->stopSaving();
        EXPECT_EQ(stopped.is_complited(), !changedSince) << "a list in step with its files is not walked";
        ASSERT_TRUE(waitFor([&] { return stopped.is_complited(); }));
        std::map<std::string, QByteArray> const closed = savedFiles();
        if (!changedSince) {
            EXPECT_EQ(closed, marked);
            continue;
        }
        EXPECT_TRUE(closed.at("cl.xml").contains("<caption>Позже</caption>"));
        EXPECT_FALSE(closed.at("cl.xml").contains(mark));
        EXPECT_EQ(closed.at("cl.xml").count("<contact>"), longList());
    }
}

// The tests' check covers a quit that skips its save as well: a change made
// since the timed save without telling the list is found and counted by the
// whole walk that follows the skip in the tests.
TEST_F(StopSaveTest, TheCheckCountsAChangeThatASkippedQuitSaveLeavesOut)
{
    using NAccountsPlugins::CZylAccountSerailizator;
    std::shared_ptr<CZylAccountController> const saving = loginLongList();
    ASSERT_TRUE(saving);
    Ptr<IZylAccount> const zylAccount = saving->zylAccount();
    ASSERT_NO_FATAL_FAILURE(saveEveryFileTimed(*saving, true));
    zylAccount->contactById("fake://5001#1001")->setPureCaption(QStringLiteral("Молча"));
    int const missed = CZylAccountSerailizator::missedMarks();
    timeSeam::CScopedScale const patient(1000);
    EXPECT_TRUE(saving->stopSaving().is_complited()) << "the files are in step as far as the list was told";
    int const counted = CZylAccountSerailizator::missedMarks() - missed;
    CZylAccountSerailizator::forgetMissedMarks(counted);
    EXPECT_EQ(counted, 1);
}

// The quit's save alone, as the product runs it: without the tests' check,
// whose whole walk writes what the marks missed into the same tree.
struct QuitUnchecked
{
    QuitUnchecked() { NAccountsPlugins::CZylAccountSerailizator::setCheckingMarks(false); }
    ~QuitUnchecked() { NAccountsPlugins::CZylAccountSerailizator::setCheckingMarks(true); }
};

// After a timed save that held every change, one more change that the
// files hold, and the quit at once: the files the quit leaves hold it.
TEST_F(StopSaveTest, EachChangeAfterATimedSaveReachesItsFileAtTheQuit)
{
    QFile png(QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    QByteArray const picture = png.readAll();
    struct Case
    {
        char const* name;
        std::function<void(CZylAccountController& a_controller, IAccountInternal& a_server)> change;
        char const* file;
        // The texts the file holds after the change, and those it no longer
        // holds.
        std::vector<QByteArray> present;
        std::vector<QByteArray> absent;
    };
    // The service's copy of a later version with another machine's renames:
    // 5001's Zyl contact, the contact 5002, and the Zyl contact of 8000,
    // beyond the first slice.
    QString const copy
        = QString::fromUtf8(plainProfileList(QStringLiteral("Я"), { plainProfileAccount("1001", "fake://") }))
              .replace("<cl_format>",
                  plainProfileContacts("1001", longList())
                          .replace("<id>{00000000-0000-0000-0000-000000000001}</id>",
                              "<id>{00000000-0000-0000-0000-000000000001}</id><caption>Из копии</caption>")
                          .replace("<uin>5002</uin>", "<uin>5002</uin><caption>Копия-2</caption>")
                          .replace("<id>{00000000-0000-0000-0000-000000000003}</id>",
                              "<id>{00000000-0000-0000-0000-000000000003}</id><caption>Копия-3</caption>")
                          .replace("<id>{00000000-0000-0000-0000-000000003000}</id>",
                              "<id>{00000000-0000-0000-0000-000000003000}</id><caption>Копия-8000</caption>")
                      + "<cl_format>");
    auto const takeCopy = [&copy](CZylAccountController& a_controller, IAccountInternal&) {
        // Read on a worker and loaded a slice a turn.
        sequence::deferred_result<int> const synced = a_controller.syncLocalContactList(5, copy);
        ASSERT_TRUE(waitFor([&] { return synced.is_complited(); }));
        ASSERT_EQ(a_controller.zylAccount()->contactById("fake://5001#1001")->zylContact()->pureCaption(),
            QStringLiteral("Из копии"));
        ASSERT_EQ(a_controller.zylAccount()->contactById("fake://5002#1001")->pureCaption(), QStringLiteral("Копия-2"));
        ASSERT_EQ(a_controller.zylAccount()->contactById("fake://8000#1001")->zylContact()->pureCaption(),
            QStringLiteral("Копия-8000"));
        ASSERT_EQ(a_controller.zylAccount()->contactById("fake://5003#1001")->zylContact()->pureCaption(),
            QStringLiteral("Копия-3"));
    };
    std::vector<Case> const cases {
        { "a Zyl contact's property, as the list's expanding sets it",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                a_controller.zylAccount()
                    ->contactById("fake://5000#1001")
                    ->zylContact()
                    ->setPropertyValue(QStringLiteral("note"), QStringLiteral("нет"), QStringLiteral("cl"));
            },
            "zylcontacts.xml", { "нет" }, {} },
        { "a Zyl contact's property through its set's own write",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                zylContactOf(a_controller, "fake://5000#1001")
                    ->properties(QStringLiteral("cl"))
                    .setValue(QStringLiteral("note"), QStringLiteral("сам"));
            },
            "zylcontacts.xml", { "сам" }, { "да" } },
        { "a Zyl contact's properties copied from its contact",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                Ptr<IContact> const contact = a_controller.zylAccount()->contactById("fake://5000#1001");
                contact->setPropertyValue(QStringLiteral("note"), QStringLiteral("копия"), QStringLiteral("cl"));
                contact->zylContact()->copyAllProperties(contact);
            },
            "zylcontacts.xml", { "копия" }, { "да" } },
        { "a Zyl contact's stored set cleared",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                zylContactOf(a_controller, "fake://5000#1001")->properties(QStringLiteral("cl")).clear();
            },
            "zylcontacts.xml", {}, { "да" } },
        { "a Zyl contact's stored set taken away",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                zylContactOf(a_controller, "fake://5000#1001")->clearPropertiesSet(QStringLiteral("cl"));
            },
            "zylcontacts.xml", {}, { "да" } },
        { "a Zyl contact's set that the file did not store switched to it",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                Ptr<IZylContact> const zylContact = zylContactOf(a_controller, "fake://5001#1001");
                zylContact->properties(QStringLiteral("view")).insert(QStringLiteral("note"), QStringLiteral("вид"));
                zylContact->properties(QStringLiteral("view")).setSerializable(true, true);
            },
            "zylcontacts.xml", { "вид" }, {} },
        { "an account's property through its set's own write",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                a_controller.zylAccount()
                    ->accountById("fake://1001")
                    ->properties(QStringLiteral("cl"))
                    .setValue(QStringLiteral("note"), QStringLiteral("сам"));
            },
            "accounts.xml", { "сам" }, { "да" } },
        { "an account's property",
            [](CZylAccountController& a_controller, IAccountInternal&) {
                a_controller.zylAccount()
                    ->accountById("fake://1001")
                    ->setPropertyValue(QStringLiteral("note"), QStringLiteral("нет"), QStringLiteral("cl"));
            },
            "accounts.xml", { "нет" }, {} },
        { "a later service copy with another machine's renames", takeCopy, "cl.xml",
            { "<caption>Из копии</caption>", "<caption>Копия-2</caption>", "<caption>Копия-3</caption>",
                "<caption>Копия-8000</caption>", "<version>5</version>" },
            {} },
        { "the server's id of a group the list holds, as a second client makes it anew",
            [](CZylAccountController&, IAccountInternal& a_server) {
                a_server.onGroupAdded(QVariant(7), { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
            },
            "cl.xml", { "<server_group>" }, {} },
        { "a picture that came without its key taken away by the server",
            [](CZylAccountController& a_controller, IAccountInternal& a_server) {
                a_server.onContactUpdated(QStringLiteral("5001"), { { PROPERTIES::IconHash, QVariant() } }, 0);
                ASSERT_TRUE(a_controller.zylAccount()->contactById("fake://5001#1001")->avatar().isEmpty());
            },
            "cl.xml", {}, { "<IMG_ID>" } },
    };
    for (bool const beside : { false, true })
        for (Case const& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (beside ? ", a reported change beside it" : ", alone"));
            restart();
            std::shared_ptr<CZylAccountController> const saving = loginLongList();
            ASSERT_TRUE(saving);
            Ptr<IZylAccount> const zylAccount = saving->zylAccount();
            auto& server = dynamic_cast<IAccountInternal&>(*zylAccount->accountById(QStringLiteral("fake://1001")));
            ASSERT_NO_FATAL_FAILURE(saveEveryFileTimed(*saving, false, [&] {
                server.onContactUpdated(QStringLiteral("5001"), { { PROPERTIES::Icon, picture } }, 0);
                zylAccount->contactById("fake://5003#1001")->zylContact()->setPureCaption(QStringLiteral("Своё"));
            }));
            std::map<std::string, QByteArray> const timed = savedFiles();
            ASSERT_EQ(timed.at("cl.xml").count("<IMG_ID>"), 1);
            ASSERT_TRUE(timed.at("cl.xml").contains("<caption>Своё</caption>"));
            each.change(*saving, server);
            // Beside it, a contact that no case touches.
            if (beside)
                server.onContactUpdated(
                    QStringLiteral("5004"), { { PROPERTIES::Caption, QStringLiteral("Рядом") } }, 0);
            QuitUnchecked const unchecked;
            ASSERT_NO_FATAL_FAILURE(closePlugins());
            std::map<std::string, QByteArray> const quit = savedFiles();
            if (beside) {
                EXPECT_TRUE(quit.at("cl.xml").contains("<caption>Рядом</caption>"));
            }
            for (QByteArray const& text : each.present)
                EXPECT_TRUE(quit.at(each.file).contains(text)) << text.toStdString();
            for (QByteArray const& text : each.absent)
                EXPECT_FALSE(quit.at(each.file).contains(text)) << text.toStdString();
        }
}

// A quit after a timed save brings in line the properties of the Zyl
// contacts that changed since, not those of every Zyl contact; and the
// tests' whole walk after it finds a write that no owner told.
TEST_F(StopSaveTest, TheQuitWritesThePropertiesOfTheChangedZylContactsAlone)
{
    using NAccountsPlugins::CZylAccountSerailizator;
    for (bool const told : { true, false }) {
        SCOPED_TRACE(told ? "every write told" : "a write through the set's table, untold");
        restart();
        std::shared_ptr<CZylAccountController> const saving = loginLongList();
        ASSERT_TRUE(saving);
        ASSERT_NO_FATAL_FAILURE(saveEveryFileTimed(*saving, false, [&] {
            zylContactOf(*saving, "fake://5001#1001")->properties(QStringLiteral("cl")).setSerializable(true, true);
        }));
        zylContactOf(*saving, "fake://5000#1001")
            ->setPropertyValue(QStringLiteral("note"), QStringLiteral("нет"), QStringLiteral("cl"));
        if (!told)
            zylContactOf(*saving, "fake://5001#1001")
                ->properties(QStringLiteral("cl"))
                .insert(QStringLiteral("note"), QStringLiteral("тихо"));
        int const missed = CZylAccountSerailizator::missedMarks();
        // The count is of the quit's own walks, without the check's.
        std::optional<QuitUnchecked> unchecked;
        if (told)
            unchecked.emplace();
        timeSeam::CScopedScale const patient(1000);
        quint64 const start = CZylAccountSerailizator::propertyObjectsWritten();
        sequence::deferred_result<void> const stopped = saving->stopSaving();
        ASSERT_TRUE(waitFor([&] { return stopped.is_complited(); }));
        quint64 const written = CZylAccountSerailizator::propertyObjectsWritten() - start;
        unchecked.reset();
        int const counted = CZylAccountSerailizator::missedMarks() - missed;
        CZylAccountSerailizator::forgetMissedMarks(counted);
        EXPECT_EQ(counted, told ? 0 : 1);
        EXPECT_TRUE(savedFiles().at("zylcontacts.xml").contains("нет"));
        // The profile, its account, its groups and the one Zyl contact.
        if (told) {
            EXPECT_LT(written, 10u);
        }
    }
}

// The quit's save walks the list first, so that the writer's thread writes
// its file, the largest, while the property files are walked; a timed save
// walks them first and the list last.
TEST_F(StopSaveTest, TheQuitWalksTheListBeforeThePropertyFiles)
{
    for (bool const quit : { false, true }) {
        SCOPED_TRACE(quit ? "the quit's save" : "a timed save");
        restart();
        std::shared_ptr<CZylAccountController> const saving = loginLongList();
        ASSERT_TRUE(saving);
        QByteArray const before = savedListText();
        changeEveryFile(saving->zylAccount());
        logRecords().take();
        saving->contactListModify(true);
        if (quit) {
            timeSeam::CScopedScale const patient(1000);
            sequence::deferred_result<void> const stopped = saving->stopSaving();
            ASSERT_TRUE(waitFor([&] { return stopped.is_complited(); }));
        } else {
            timeSeam::CScopedScale const fast(0.01);
            ASSERT_TRUE(waitFor([&] { return savedListText() != before; }));
        }
        std::vector<std::wstring> const lines = logRecords().take(mlog::LL_INFO);
        auto const first = [&lines](wchar_t const* a_text) {
            return std::find_if(lines.begin(), lines.end(),
                [a_text](std::wstring const& a_line) { return a_line.find(a_text) != std::wstring::npos; });
        };
        auto const list = first(L"Сохранить контакт лист локально");
        auto const properties = first(L"Сохранить локально свойства");
        ASSERT_NE(list, lines.end());
        ASSERT_NE(properties, lines.end());
        EXPECT_EQ(list < properties, quit);
        EXPECT_TRUE(savedListText().contains("Петя &lt;2>"));
    }
}

// At the quit the account's disconnect leaves its contacts as they were,
// without a walk over each, and the files are those of a disconnect before
// the quit, which cleans every contact up.
TEST_F(StopSaveTest, TheQuitLeavesTheContactsAsTheyWereAndTheFilesWhole)
{
    std::map<bool, std::map<std::string, QByteArray>> saved;
    for (bool const quitting : { false, true }) {
        SCOPED_TRACE(quitting ? "at the quit" : "before it");
        restart();
        std::shared_ptr<CZylAccountController> const saving = loginLongList();
        ASSERT_TRUE(saving);
        Ptr<IZylAccount> const zylAccount = saving->zylAccount();
        IAccountInternal* const server = world().lastConnection()->account();
        QVariant const gid(7);
        server->onGroupAdded(gid, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
        for (int i = 0; i < longList(); ++i)
            server->onContactAdded(QString::number(5000 + i), gid, {}, 0);
        server->onContactListLoaded();
        Ptr<IContact> const last = zylAccount->contactById(QStringLiteral("fake://%1#1001").arg(5000 + longList() - 1));
        ASSERT_TRUE(last);
        ASSERT_TRUE(waitFor([&] { return last->status() == ContactStatus::Offline; })) << "the list is placed";
        changeEveryFile(zylAccount);
        saving->contactListModify(true);
        if (quitting)
            quitting::mark(*world().application);
        // The server's end of the session, as the quit's logout brings.
        world().lastConnection()->reportState(csDisconnected);
        saved[quitting] = filesAfterClose();
        EXPECT_EQ(last->status(), quitting ? ContactStatus::Offline : ContactStatus::Unknown);
        EXPECT_EQ(saved[quitting]["cl.xml"].count("<contact>"), longList());
        EXPECT_TRUE(saved[quitting]["cl.xml"].contains("Петя &lt;2>"));
    }
    for (auto const& file : saved[false]) {
        SCOPED_TRACE(file.first);
        EXPECT_EQ(firstDifference(saved[true][file.first], file.second), "");
    }
}

// The group ids of the saved list's contact of the uin.
QStringList groupsOfContact(QByteArray const& a_list, QString const& a_uin)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(a_list));
    QDomElement const contacts = document.documentElement().firstChildElement("contacts");
    for (QDomElement contact = contacts.firstChildElement("contact"); !contact.isNull();
         contact = contact.nextSiblingElement("contact")) {
        if (contact.firstChildElement("uin").text() != a_uin)
            continue;
        QStringList ids;
        for (QDomElement id = contact.firstChildElement("groups").firstChildElement("id"); !id.isNull();
             id = id.nextSiblingElement("id"))
            ids << id.text();
        return ids;
    }
    return { QStringLiteral("no contact") };
}

// After a timed save, the server moves a contact between groups and changes
// it or its Zyl contact besides; at the quit the files hold both, and the
// tests' whole walk after the quit's marked one finds nothing it missed.
TEST_F(StopSaveTest, AMoveAndAnotherChangeAfterATimedSaveReachTheFilesAtTheQuit)
{
    using NAccountsPlugins::CZylAccountSerailizator;
    struct Case
    {
        char const* name;
        std::function<void(CZylAccountController& a_controller, IAccountInternal& a_server)> change;
        // The groups of 5001 after it, by caption.
        QStringList groups;
        char const* file;
        QByteArray present;
    };
    auto const move = [](IAccountInternal& a_server, QVariant const& a_from, QVariant const& a_to) {
        a_server.onContactMoved(QStringLiteral("5001"), a_from, a_to, 0);
        QCoreApplication::processEvents();
    };
    std::vector<Case> const cases {
        { "moved and renamed",
            [=](CZylAccountController&, IAccountInternal& a_server) {
                move(a_server, 7, 8);
                a_server.onContactUpdated(
                    QStringLiteral("5001"), { { PROPERTIES::Caption, QStringLiteral("Пётр") } }, 0);
            },
            { "Работа" }, "cl.xml", "<caption>Пётр</caption>" },
        { "moved and its Zyl contact's property set",
            [=](CZylAccountController& a_controller, IAccountInternal& a_server) {
                move(a_server, 7, 8);
                Ptr<IZylContact> const zylContact = zylContactOf(a_controller, "fake://5001#1001");
                zylContact->properties(QStringLiteral("cl")).setSerializable(true, true);
                zylContact->setPropertyValue(QStringLiteral("note"), QStringLiteral("перенесён"), QStringLiteral("cl"));
            },
            { "Работа" }, "zylcontacts.xml", "перенесён" },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        restart();
        std::shared_ptr<CZylAccountController> const saving = loginLongList();
        ASSERT_TRUE(saving);
        Ptr<IZylAccount> const zylAccount = saving->zylAccount();
        IAccountInternal* const server = world().lastConnection()->account();
        server->onGroupAdded(7, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
        server->onGroupAdded(8, { { QStringLiteral("caption"), QStringLiteral("Работа") } }, 0);
        for (int i = 0; i < longList(); ++i)
            server->onContactAdded(QString::number(5000 + i), 7, {}, 0);
        server->onContactListLoaded();
        Ptr<IContact> const last = zylAccount->contactById(QStringLiteral("fake://%1#1001").arg(5000 + longList() - 1));
        ASSERT_TRUE(last);
        ASSERT_TRUE(waitFor([&] { return last->status() == ContactStatus::Offline; })) << "the list is placed";
        ASSERT_NO_FATAL_FAILURE(saveEveryFileTimed(*saving, false));
        each.change(*saving, *server);
        QCoreApplication::processEvents();
        int const missed = CZylAccountSerailizator::missedMarks();
        ASSERT_NO_FATAL_FAILURE(closePlugins());
        int const counted = CZylAccountSerailizator::missedMarks() - missed;
        CZylAccountSerailizator::forgetMissedMarks(counted);
        EXPECT_EQ(counted, 0) << "a change the quit's marks left out";
        std::map<std::string, QByteArray> const quit = savedFiles();
        QStringList groups;
        for (QString const& caption : each.groups) {
            Ptr<IZylContactGroup> const group = zylAccount->group(caption);
            ASSERT_TRUE(group) << caption.toStdString();
            groups << group->id();
        }
        EXPECT_EQ(groupsOfContact(quit.at("cl.xml"), QStringLiteral("5001")), groups);
        EXPECT_TRUE(quit.at(each.file).contains(each.present)) << each.present.toStdString();
    }
}

// The work on the list that the kernel does a slice a turn, begun by the
// server of the long list's account, which renames the group of every
// contact; and the saves that may begin while slices of it are to come.
enum class SlicedWork
{
    // Renamed while the list came in: its contacts go to the new group as
    // they are placed.
    Placing,
    // Renamed once the list is in.
    Rename,
    // Renamed elsewhere, and the list still coming in, as a plug-in that
    // takes a long list a slice a turn reports it: half of it is in.
    Intake,
};

enum class SliceSave
{
    // The Zyl account closed, and the quit past its bound: a save in one go.
    Whole,
    // The quit's save a step a turn.
    Quit,
};

struct SliceCase
{
    char const* name;
    SlicedWork work;
    SliceSave save;
};

// The contacts of the saved list whose groups are just the one of the id.
int contactsOnlyIn(QByteArray const& a_list, QString const& a_groupId)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(a_list));
    int found = 0;
    QDomElement const contacts = document.documentElement().firstChildElement("contacts");
    for (QDomElement contact = contacts.firstChildElement("contact"); !contact.isNull();
         contact = contact.nextSiblingElement("contact")) {
        QDomElement const id = contact.firstChildElement("groups").firstChildElement("id");
        if (id.text() == a_groupId && id.nextSiblingElement("id").isNull())
            ++found;
    }
    return found;
}

class SlicedWorkSaveTest : public StopSaveTest, public ::testing::WithParamInterface<SliceCase>
{
};

// A save begun while the slices go on writes the work whole: every contact
// of the long list in the new group, none left in the old one; a list not
// yet all in moves nobody.
TEST_P(SlicedWorkSaveTest, ASaveAmidTheSlicesWritesTheWholeWork)
{
    SliceCase const& c = GetParam();
    std::shared_ptr<CZylAccountController> const saving = loginLongList();
    ASSERT_TRUE(saving);
    IAccountInternal* const server = world().lastConnection()->account();
    Ptr<IZylAccount> const zylAccount = saving->zylAccount();
    QVariant const gid(7);
    QString const before = QStringLiteral("Друзья");
    QString const renamed = QStringLiteral("Подруги");
    bool const intake = c.work == SlicedWork::Intake;
    server->onGroupAdded(gid, { { QStringLiteral("caption"), intake ? renamed : before } }, 0);
    for (int i = 0; i < (intake ? longList() / 2 : longList()); ++i)
        server->onContactAdded(QString::number(5000 + i), gid, {}, 0);
    if (c.work == SlicedWork::Placing) {
        server->onGroupUpdated(gid, { { QStringLiteral("caption"), renamed } }, 0);
        server->onContactListLoaded();
    } else if (c.work == SlicedWork::Rename) {
        server->onContactListLoaded();
        Ptr<IContact> const last = zylAccount->contactById(QStringLiteral("fake://%1#1001").arg(5000 + longList() - 1));
        ASSERT_TRUE(last);
        ASSERT_TRUE(waitFor([&] { return last->status() == ContactStatus::Offline; })) << "the list is placed";
        server->onGroupUpdated(gid, { { QStringLiteral("caption"), renamed } }, 0);
    }
    if (c.save == SliceSave::Whole) {
        saving->stop(true);
    } else {
        sequence::deferred_result<void> const closed = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    }
    Ptr<IZylContactGroup> const group = zylAccount->group(intake ? before : renamed);
    ASSERT_TRUE(group);
    EXPECT_EQ(contactsOnlyIn(savedListText(), group->id()), longList());
}

INSTANTIATE_TEST_SUITE_P(Saves, SlicedWorkSaveTest,
    ::testing::Values(SliceCase { "placing_whole", SlicedWork::Placing, SliceSave::Whole },
        SliceCase { "placing_quit", SlicedWork::Placing, SliceSave::Quit },
        SliceCase { "rename_whole", SlicedWork::Rename, SliceSave::Whole },
        SliceCase { "rename_quit", SlicedWork::Rename, SliceSave::Quit },
        SliceCase { "intake_whole", SlicedWork::Intake, SliceSave::Whole },
        SliceCase { "intake_quit", SlicedWork::Intake, SliceSave::Quit }),
    [](::testing::TestParamInfo<SliceCase> const& a_info) { return std::string(a_info.param.name); });

TEST(LocalFilesDelayTest, TheSaveWaitsTenSecondsAfterTheLastChange)
{
    EXPECT_EQ(NAccountsPlugins::kLocalSaveDelay, std::chrono::milliseconds(10000));
}

} // namespace
