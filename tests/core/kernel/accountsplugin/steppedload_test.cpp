// A returning user's login reads the profile's files a step a turn: the
// start-up window answers meanwhile, the sign-on waits for the whole list,
// and a save, a second login or a quit amid the read neither writes a part
// of the list nor loses any of it.
#include "accountcontroller.h"
#include "fakes/login_world.h"
#include <weftline/application/time_seam.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/iprotocol.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

constexpr int kListContacts = 5000;

QByteArray fileBytes(QString const& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Zyl contacts of the list, or only those that hold a_property of the
// "cl" set.
int zylContactCount(Ptr<IZylAccount> const& a_zylAccount, QString const& a_property = QString())
{
    int count = 0;
    for (Ptr<IIterator<IZylContact>> it = a_zylAccount->zylContacts(); it && it->isValid(); it->next())
        count += a_property.isEmpty() || it->value()->propertyValue(a_property, QStringLiteral("cl")).isValid();
    return count;
}

// The largest growth of a count between two turns.
size_t largestGrowth(std::vector<int> const& a_counts)
{
    size_t largest = 0;
    for (size_t at = 1; at < a_counts.size(); ++at)
        largest = std::max(largest, size_t(a_counts[at] - a_counts[at - 1]));
    return largest;
}

class SteppedLoadTest : public LoginTest
{
protected:
    SteppedLoadTest()
    {
        writeProfileFile(QStringLiteral("profile1"), QStringLiteral("cl.xml"),
            QStringLiteral("<zyl_account><caption>Я</caption><accounts>%1</accounts>%2<cl_format>p_xml</cl_format>"
                           "</zyl_account>")
                .arg(plainProfileAccount("1234", "fake://"), plainProfileContacts("1234", kListContacts))
                .toUtf8());
        listBytes = fileBytes(listPath());
    }

    QString listPath() const { return profilePath(QStringLiteral("profile1")) + QStringLiteral("cl.xml"); }

    // The login's first turn done: the profile's Zyl account and controller.
    Ptr<defer::defer_base> login()
    {
        Ptr<defer::defer_base> const result
            = world().accounts->login(QStringLiteral("1234"), world().protocol(QStringLiteral("fake://")), "pw", {});
        zylAccount = world().core->accountManager()->findZylAccountById(QStringLiteral("profile1"));
        controller = zylAccount ? world().accounts->zylAccountController(zylAccount) : nullptr;
        return result;
    }

    // Turns of the event loop until the read has brought some contacts in.
    bool amidTheRead()
    {
        return waitFor([&] { return zylContactCount(zylAccount) > 0; }) && controller->isLoading();
    }

    // A status asked of this world's fake network: the sign-on began.
    bool signOnBegun()
    {
        IFakeConnectionControl* const connection = world().lastConnection();
        if (!connection || !ofThisWorld(*connection))
            return false;
        QList<FakeCall> const calls = connection->calls();
        return std::any_of(
            calls.begin(), calls.end(), [](FakeCall const& a_call) { return a_call.operation == "setStatus"; });
    }

    QByteArray listBytes;
    Ptr<IZylAccount> zylAccount;
    std::shared_ptr<NAccountsPlugins::CZylAccountController> controller;
};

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
    QString items;
    for (int i = 0; i < kListContacts; ++i) {
        items += QStringLiteral("<zyl_contact><id>{00000000-0000-0000-0000-%1}</id><properties><PC><P><D>%2</D>"
                                "<N>order</N></P><name>cl</name></PC></properties><flags/></zyl_contact>")
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .arg(i + 1);
    }
    writeProfileFile(QStringLiteral("profile1"), QStringLiteral("zylcontacts.xml"),
        QStringLiteral("<zyl_contacts>%1</zyl_contacts>").arg(items).toUtf8());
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
