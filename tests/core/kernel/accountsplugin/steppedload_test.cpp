// A returning user's login reads the profile's files a step a turn: the
// start-up window answers meanwhile, the sign-on waits for the whole list,
// and a save, a second login or a quit amid the read neither writes a part
// of the list nor loses any of it.
#include "steppedfileread.h"
#include "steppedload_fixture.h"
#include "support/recording_sink.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/levels.h>
#include <weftline/sequence/check_exception.h>
#include <weftline/serialize/attributebound.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/protocol/iprotocol.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The largest growth of a count between two turns.
size_t largestGrowth(std::vector<int> const& a_counts)
{
    size_t largest = 0;
    for (size_t at = 1; at < a_counts.size(); ++at)
        largest = std::max(largest, size_t(a_counts[at] - a_counts[at - 1]));
    return largest;
}

TEST_F(SteppedLoadTest, TheReadRunsASliceATurnAndTheSignOnWaitsForTheWholeList)
{
    // A timer of the GUI thread that fires at every turn, as the start-up
    // window's events are taken between the read's steps.
    std::vector<int> counts;
    bool signOnAmidTheRead = false;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        counts.push_back(zylContactCount(zylAccount));
        signOnAmidTheRead = signOnAmidTheRead || (controller->isLoading() && signOnBegun());
    });

    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(zylAccount && controller);
    EXPECT_TRUE(controller->isLoading());
    EXPECT_EQ(zylContactCount(zylAccount), 0) << "the click's turn reads no contact";
    turn.start();
    ASSERT_TRUE(filesRead());
    turn.stop();

    EXPECT_EQ(zylContactCount(zylAccount), kListContacts);
    ASSERT_FALSE(counts.empty());
    EXPECT_LE(largestGrowth(counts), NAccountsPlugins::CZylAccountSerailizator::kSaveSlice)
        << "a turn reads one slice of the list";
    EXPECT_GE(counts.size(), size_t(kListContacts) / NAccountsPlugins::CZylAccountSerailizator::kSaveSlice);
    EXPECT_FALSE(signOnAmidTheRead) << "the server's list merges into the whole local one";
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_success);
    EXPECT_EQ(zylContactCount(zylAccount), kListContacts);
}

// Each Zyl contact of a large list keeps properties of its own: their file
// is read a slice a turn too.
TEST_F(SteppedLoadTest, TheZylContactsPropertiesAreReadASliceATurn)
{
    writeZylContactOrders();
    std::vector<int> counts;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { counts.push_back(zylContactCount(zylAccount, "order")); });

    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(zylAccount && controller);
    turn.start();
    ASSERT_TRUE(filesRead());
    turn.stop();
    // The first id of the list is the null one: that Zyl contact is read
    // with an id of its own.
    EXPECT_EQ(zylContactCount(zylAccount, "order"), kListContacts - 1);
    EXPECT_LE(largestGrowth(counts), NAccountsPlugins::CZylAccountSerailizator::kSaveSlice);
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_success);
}

// The long lists the read leaves a node an item for, the list's and the Zyl
// contacts' properties, become one block each in the turns after it: the
// list paints without them.
TEST_F(SteppedLoadTest, AfterTheReadTheLongListsBecomeOneBlockEach)
{
    writeZylContactOrders();
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(zylAccount && controller);
    ASSERT_TRUE(filesRead());
    QList<NSerialize::CNodePtr> const lists { controller->localTree()->value(QStringLiteral("zyl_contacts")),
        controller->localTree()->value(QStringLiteral("contacts")),
        controller->localPropertyTree(NAccountsPlugins::CZylAccountSerailizator::ZylContactsObject) };
    auto const whole = [&] {
        return std::all_of(lists.begin(), lists.end(),
            [](NSerialize::CNodePtr const& a_list) { return a_list && a_list->isPacked(); });
    };
    EXPECT_TRUE(waitFor(whole));
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_success);
}

// While the lists the read left are being packed, a step a turn: a change
// of the user's and the server's list, or a quit; each file keeps the whole
// list and the change, and a quit writes what it writes after the pack.
TEST_F(SteppedLoadTest, AChangeOrAQuitAmidThePackWritesWhatAWholeListWould)
{
    writeZylContactOrders();
    QDir const folder(profilePath(QStringLiteral("profile1")));
    enum Amid
    {
        // With the server's list coming amid the pack too.
        Change,
        Quit,
        QuitAfter,
    };
    QByteArray quitAmid[2];
    for (Amid const amid : { Change, Quit, QuitAfter }) {
        SCOPED_TRACE(int(amid));
        restart();
        // A step packs one batch: the pack spans many turns.
        timeSeam::CScopedScale const hurried(0.0001);
        world().accounts->setupInterconnections();
        Ptr<defer::defer_base> const result = login();
        ASSERT_TRUE(filesRead());
        QList<NSerialize::CNodePtr> const lists { controller->localTree()->value(QStringLiteral("zyl_contacts")),
            controller->localTree()->value(QStringLiteral("contacts")),
            controller->localPropertyTree(NAccountsPlugins::CZylAccountSerailizator::ZylContactsObject) };
        int turns = 0;
        ASSERT_TRUE(waitFor([&] { return ++turns == 3; }));
        ASSERT_TRUE(std::any_of(lists.begin(), lists.end(), [](NSerialize::CNodePtr const& a_list) {
            return a_list && !a_list->isPacked();
        })) << "the pack is under way";
        bool const changed = amid == Change;
        if (amid == QuitAfter) {
            ASSERT_TRUE(waitFor([&] {
                return std::all_of(lists.begin(), lists.end(),
                    [](NSerialize::CNodePtr const& a_list) { return a_list && a_list->isPacked(); });
            }));
        }
        if (changed) {
            Ptr<IContact> const first = zylAccount->contactById(QStringLiteral("fake://5000#1234"));
            ASSERT_TRUE(first);
            first->setPureCaption(QStringLiteral("Петя"));
            auto const it = zylAccount->zylContacts();
            ASSERT_TRUE(it && it->isValid());
            it->value()->setPropertyValue(QStringLiteral("order"), 99999, QStringLiteral("cl"));
            ASSERT_TRUE(signOn());
            ASSERT_TRUE(settles(result));
            EXPECT_TRUE(result->m_success);
            ASSERT_TRUE(waitFor([&] { return fileBytes(listPath()).contains("Петя"); }));
        }
        sequence::deferred_result<void> const closed = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));

        // The one Zyl contact the files give no id is given a new one.
        auto const fixedIds = [](QByteArray a_text) {
            static QRegularExpression const made(QStringLiteral("\\{(?!00000000-)[0-9a-f-]{36}\\}"));
            return QString::fromUtf8(a_text).replace(made, QStringLiteral("{made}")).toUtf8();
        };
        QByteArray const list = fixedIds(fileBytes(listPath()));
        EXPECT_EQ(list.count("<contact>"), kListContacts);
        EXPECT_EQ(list.contains("Петя"), changed);
        QByteArray const properties = fixedIds(fileBytes(folder.filePath(QStringLiteral("zylcontacts.xml"))));
        EXPECT_EQ(properties.count("<zyl_contact>"), kListContacts);
        EXPECT_EQ(properties.contains("99999"), changed);

        if (amid == Quit) {
            quitAmid[0] = list;
            quitAmid[1] = properties;
        }
        if (amid == QuitAfter) {
            EXPECT_TRUE(quitAmid[0] == list) << "the list's file as after the pack";
            EXPECT_TRUE(quitAmid[1] == properties) << "the properties' file as after the pack";
        }
        // Each round starts from the same profile.
        writeZylContactOrders();
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"), listBytes);
    }
}

// The change waits for the end of the read, and its save writes the whole
// list; the profile in use is not opened twice.
TEST_F(SteppedLoadTest, ASaveAndASecondLoginAmidTheReadWaitForTheWholeList)
{
    timeSeam::CScopedScale const sooner(0.01);
    world().accounts->setupInterconnections();
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(amidTheRead());
    Ptr<IContact> const first = zylAccount->contactById(QStringLiteral("fake://5000#1234"));
    ASSERT_TRUE(first);
    first->setPureCaption(QStringLiteral("Петя"));
    QString refusal;
    try {
        world().accounts->login(QStringLiteral("1234"), world().protocol(QStringLiteral("fake://")), "pw", {});
    } catch (ICheckException* a_error) {
        refusal = a_error->message();
        a_error->Delete();
    }
    EXPECT_EQ(refusal, QStringLiteral("Профиль \"profile1\" уже используется"));
    EXPECT_TRUE(controller->isLoading());
    processPostedEvents();
    EXPECT_EQ(fileBytes(listPath()), listBytes) << "nothing is written amid the read";

    ASSERT_TRUE(filesRead());
    EXPECT_EQ(zylContactCount(zylAccount), kListContacts);
    ASSERT_TRUE(waitFor([&] { return fileBytes(listPath()) != listBytes; })) << "the change is saved after the read";
    QByteArray const saved = fileBytes(listPath());
    EXPECT_TRUE(saved.contains("Петя"));
    EXPECT_EQ(saved.count("<contact>"), kListContacts);
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_success);
}

// What is set on the profile amid the read is not put back by the rest of
// it: the profile's caption, its extended status, a group made meanwhile.
TEST_F(SteppedLoadTest, WhatIsSetOnTheProfileAmidTheReadOutlivesTheRestOfIt)
{
    QByteArray list = listBytes;
    list.replace(
        "<cl_format>", "<status>away<icon>3</icon><text>в пути</text><header>Еду</header></status><cl_format>");
    writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"), list);
    timeSeam::CScopedScale const sooner(0.01);
    world().accounts->setupInterconnections();
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(amidTheRead());
    zylAccount->setPureCaption(QStringLiteral("Работа"));
    zylAccount->setXStatus(5, QStringLiteral("Дома"), QStringLiteral("дома"));
    ASSERT_TRUE(zylAccount->createNewGroup(QStringLiteral("Новые")));

    ASSERT_TRUE(filesRead());
    EXPECT_EQ(zylContactCount(zylAccount), kListContacts);
    EXPECT_EQ(zylAccount->pureCaption(), QStringLiteral("Работа"));
    EXPECT_EQ(zylAccount->targetXStatusIcon(), 5);
    EXPECT_EQ(zylAccount->targetXStatusHeader(), QStringLiteral("Дома"));
    EXPECT_TRUE(zylAccount->group(QStringLiteral("Новые")));
    ASSERT_TRUE(waitFor([&] { return fileBytes(listPath()).contains("Новые"); }));
    EXPECT_TRUE(fileBytes(listPath()).contains("Работа"));
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_success);
}

// A property set on a Zyl contact amid the read of the list outlives the
// property file: each object takes its file's properties as it is made,
// before anyone else can set them.
TEST_F(SteppedLoadTest, APropertySetAmidTheReadOutlivesThePropertyFile)
{
    writeZylContactOrders();
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(amidTheRead());
    Ptr<IContact> const second = zylAccount->contactById(QStringLiteral("fake://5001#1234"));
    ASSERT_TRUE(second && second->zylContact());
    second->zylContact()->setPropertyValue(QStringLiteral("order"), 100000, QStringLiteral("cl"));

    ASSERT_TRUE(filesRead());
    EXPECT_EQ(second->zylContact()->propertyValue(QStringLiteral("order"), QStringLiteral("cl")).toInt(), 100000);
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(result));
}

// A file cut short is kept aside and told as the DOM parser told it, from
// the stepped read alone: it is not read again whole in one turn.
TEST_F(SteppedLoadTest, AFileCutShortIsKeptAsideWithoutAWholeReadAgain)
{
    writeZylContactOrders();
    QDir const folder(profilePath(QStringLiteral("profile1")));
    QByteArray const zylContactsBytes = fileBytes(folder.filePath(QStringLiteral("zylcontacts.xml")));
    struct Case
    {
        char const* name;
        QString file;
        QByteArray cut;
    };
    Case const cases[] = {
        { "the list amid its Zyl contacts", QStringLiteral("cl.xml"),
            listBytes.left(listBytes.indexOf("<zyl_contacts>") + 1000) },
        { "the list amid its contacts", QStringLiteral("cl.xml"), listBytes.left(listBytes.size() * 3 / 4) },
        { "a property file", QStringLiteral("zylcontacts.xml"), zylContactsBytes.left(zylContactsBytes.size() / 2) },
    };
    for (Case const& cut : cases) {
        SCOPED_TRACE(cut.name);
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"), listBytes);
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"), zylContactsBytes);
        writeProfileFile(QStringLiteral("profile1"), cut.file, cut.cut);
        for (QString const& kept : folder.entryList({ "*.damaged-*" }, QDir::Files))
            QFile::remove(folder.filePath(kept));
        restart();
        logRecords().take();
        login();
        ASSERT_TRUE(filesRead());
        std::vector<std::wstring> const infos = logRecords().take(mlog::LL_INFO);
        EXPECT_TRUE(std::none_of(infos.begin(), infos.end(),
            [](std::wstring const& a_line) { return a_line.rfind(L"Файл читается через DOM", 0) == 0; }));
        QStringList const kept = folder.entryList({ cut.file + ".damaged-*" }, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(fileBytes(folder.filePath(kept.first())), cut.cut);
    }
}

// One element of the list with 16,384 attributes is one token of the stream
// reader, which checks each attribute against all before it: that single
// step would hold the GUI thread for 0.65 s (13 s at 65,536), and the list's
// format carries no attributes at all. Such a file is refused as damaged
// before the reader gets the tag whole, as a cut one is.
TEST_F(SteppedLoadTest, AnElementOfThousandsOfAttributesIsRefusedWithinAStep)
{
    QByteArray attributes;
    for (int i = 0; i < 16384; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    QByteArray list = listBytes;
    list.replace("</accounts>", "</accounts><hostile" + attributes + "/>");
    writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"), list);
    login();
    ASSERT_TRUE(filesRead());
    EXPECT_EQ(QDir(profilePath(QStringLiteral("profile1"))).entryList({ "cl.xml.damaged-*" }, QDir::Files).size(), 1);
}

// A document type whose system literal holds a '[' ends where the stream
// reader ends it: a start tag past the attribute bound after it makes the
// list a damage.
TEST_F(SteppedLoadTest, ADocumentTypeBeforeTheListLeavesTheAttributeBoundInForce)
{
    QByteArray attributes;
    for (int i = 0; i <= NSerialize::kMaxXmlAttributes; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    QByteArray list = "<!DOCTYPE zyl_account SYSTEM \"[\">" + listBytes;
    list.replace("</accounts>", "</accounts><hostile" + attributes + "/>");
    writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"), list);
    login();
    ASSERT_TRUE(filesRead());
    EXPECT_EQ(QDir(profilePath(QStringLiteral("profile1"))).entryList({ "cl.xml.damaged-*" }, QDir::Files).size(), 1);
}

// Of the Zyl contacts' property file: a later item of an id is the one in
// force; the next save writes one item for the id, and none for a Zyl
// contact the list does not hold.
TEST_F(SteppedLoadTest, OfAnIdTwiceTheLaterItemIsInForceAndTheSaveKeepsOne)
{
    auto const item = [](QString const& a_id, int a_order) {
        return QStringLiteral("<zyl_contact><id>%1</id><properties><PC><P><D>%2</D><N>order</N></P><name>cl</name>"
                              "</PC></properties><flags/></zyl_contact>")
            .arg(a_id)
            .arg(a_order);
    };
    QString const second = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    QString const stranger = item(QStringLiteral("{11111111-2222-3333-4444-555555555555}"), 77);
    writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"),
        ("<zyl_contacts>" + item(second, 7) + stranger + item(second, 8) + "</zyl_contacts>").toUtf8());
    timeSeam::CScopedScale const sooner(0.01);
    world().accounts->setupInterconnections();
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(filesRead());
    Ptr<IContact> const contact = zylAccount->contactById(QStringLiteral("fake://5001#1234"));
    ASSERT_TRUE(contact && contact->zylContact());
    EXPECT_EQ(contact->zylContact()->propertyValue(QStringLiteral("order"), QStringLiteral("cl")).toInt(), 8);
    contact->zylContact()->properties(QStringLiteral("cl")).setSerializable(true, true);
    contact->zylContact()->setPropertyValue(QStringLiteral("order"), 9, QStringLiteral("cl"));
    controller->contactListModify(true);
    QString const path = profilePath(QStringLiteral("profile1")) + QStringLiteral("zylcontacts.xml");
    ASSERT_TRUE(waitFor([&] { return fileBytes(path).contains("<I>9</I>"); })) << fileBytes(path).toStdString();
    QByteArray const saved = fileBytes(path);
    EXPECT_EQ(saved.count(second.toUtf8()), 1);
    EXPECT_FALSE(saved.contains("<D>7</D>") || saved.contains("<D>8</D>"));
    EXPECT_FALSE(saved.contains("{11111111-2222-3333-4444-555555555555}"));
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(result));
}

// A quit amid the read of a property file, or amid the list after it, leaves
// every file as it was and keeps nothing aside; the next run gives each Zyl
// contact its properties.
TEST_F(SteppedLoadTest, AQuitAmidThePropertiesOrTheListLeavesEveryFileAsItWas)
{
    writeZylContactOrders();
    QDir const folder(profilePath(QStringLiteral("profile1")));
    QByteArray const zylContactsBytes = fileBytes(folder.filePath(QStringLiteral("zylcontacts.xml")));
    for (bool const amidTheList : { false, true }) {
        SCOPED_TRACE(amidTheList ? "amid the list" : "amid the properties");
        restart();
        Ptr<defer::defer_base> const result = login();
        ASSERT_TRUE(controller);
        if (amidTheList) {
            ASSERT_TRUE(amidTheRead());
        }
        sequence::deferred_result<void> const closed = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
        ASSERT_TRUE(settles(result));
        EXPECT_TRUE(result->m_error);
        EXPECT_EQ(fileBytes(listPath()), listBytes);
        EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("zylcontacts.xml"))), zylContactsBytes);
        EXPECT_EQ(folder.entryList(QDir::Files), QStringList({ "cl.xml", "zylcontacts.xml" }));
    }
    restart();
    Ptr<defer::defer_base> const again = login();
    ASSERT_TRUE(filesRead());
    EXPECT_EQ(zylContactCount(zylAccount, "order"), kListContacts - 1);
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(again));
}

// The property files are read over several turns before the list: what is
// set then on the profile or an internal group, which are there from the
// click on, is not put back by their file's properties when the list's
// read begins.
TEST_F(SteppedLoadTest, APropertySetOnTheProfileOrAnInternalGroupAmidThePropertyFilesOutlivesThem)
{
    writeZylContactOrders();
    writeMarkedProfileFiles();
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(zylAccount && controller);
    Ptr<IZylContactGroup> internal;
    ASSERT_NO_FATAL_FAILURE(markAmidThePropertyFiles(internal));
    expectMarksOutliveTheFiles(internal, result);
}

// A step of the read is a share of the file: one text of 30 MB, one token
// of the stream reader, or a comment as long before the root, spreads over
// steps, and the text is read whole, its blanks and references as well.
TEST(SteppedFileReadTest, OneLongTextIsReadOverSeveralSteps)
{
    QByteArray const longText = " " + QByteArray(30 << 20, 'x') + "&amp;";
    struct Case
    {
        char const* name;
        QByteArray prolog;
    } const cases[] = {
        { "a text", {} },
        { "a comment before the root", "<!--" + QByteArray(30 << 20, '-').replace("--", "- ") + "-->" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.prolog + "<zyl_account><caption>" + longText + "</caption></zyl_account>");
        ASSERT_TRUE(file.seek(0));
        NAccountsPlugins::CSteppedFileRead read(file, QStringLiteral("zyl_account"));
        EXPECT_FALSE(read.step()) << "the first step read the whole file";
        while (!read.step()) { }
        ASSERT_TRUE(read.tree()) << read.damage().toStdString();
        EXPECT_EQ(read.tree()->value(QStringLiteral("caption"))->text(), " " + QString(30 << 20, 'x') + "&");
    }
}

// As a kill amid the read, a quit leaves every file as it was; the next run
// reads the whole list.
TEST_F(SteppedLoadTest, AQuitAmidTheReadEndsTheLoginAndLeavesTheFilesAsTheyWere)
{
    Ptr<defer::defer_base> const result = login();
    ASSERT_TRUE(amidTheRead());
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_error);
    EXPECT_FALSE(signOnBegun());
    EXPECT_EQ(fileBytes(listPath()), listBytes);
    EXPECT_EQ(QDir(profilePath(QStringLiteral("profile1"))).entryList(QDir::Files), QStringList { "cl.xml" });

    restart();
    Ptr<defer::defer_base> const again = login();
    ASSERT_TRUE(filesRead());
    EXPECT_EQ(zylContactCount(zylAccount), kListContacts);
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(again));
    EXPECT_TRUE(again->m_success);
}

} // namespace
