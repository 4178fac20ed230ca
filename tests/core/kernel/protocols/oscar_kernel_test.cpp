#include "fakes/protocol_kernel.h"

#include "bosserver.h"
#include "factory/contactfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "loginserver.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include "world.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/levels.h>
#include <weftline/sequence/notification_interfaces.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QString const kOscarKernelAlice = QStringLiteral("100001");
QString const kOscarKernelBob = QStringLiteral("100002");

// Alice and Bob of the default world, each in the other's list, as two ICQ
// accounts of one Zyl account on the stand-in's login and BOS servers.
class OscarKernelTest : public ProtocolKernelTest
{
protected:
    OscarKernelTest()
    {
        EXPECT_TRUE(m_login.listen());
        EXPECT_TRUE(m_bos.listen());
        m_login.setBosAddress(m_bos.address());
    }

    Ptr<NKernel::CAccount> icqAccount(QString const& a_uin, QString const& a_password)
    {
        return addAccount(
            a_uin, a_password, Protocol(QStringLiteral("icq://")), Network(QStringLiteral("icq")), m_login.port());
    }

    // The Zyl account goes offline; true once every account is
    // disconnected.
    bool signOff()
    {
        m_world.kernel.zylAccount->disconnect();
        return waitFor([this] {
            return std::all_of(m_accounts.cbegin(), m_accounts.cend(),
                [](Ptr<NKernel::CAccount> const& a_account) { return a_account->state() == int(csDisconnected); });
        });
    }

    // Alice's one server group, under its id, now has this caption.
    void captionAliceGroup(QString const& a_caption)
    {
        for (sandbox::oscar::ListItem& item : m_oscarWorld.user(kOscarKernelAlice)->list) {
            if (item.type == 1)
                item.name = a_caption;
        }
    }

    Ptr<NKernel::CZylContactGroup> userGroup(QString const& a_caption) const
    {
        Ptr<NKernel::CZylContactGroup> const made
            = m_world.kernel.manager()._groupFactory()->_create(a_caption, m_world.kernel.zylAccount, QString());
        m_world.kernel.manager()._groupFactory()->_attache(made);
        return made;
    }

    QStringList captionsOf(Ptr<NKernel::CContact> const& a_contact) const
    {
        QStringList captions;
        for (Ptr<NKernel::CZylContactGroup> const& group : a_contact->allGroups())
            captions << group->caption();
        return captions;
    }

    // After the sign-on that found Alice's group under its new caption: Bob
    // is there alone, the group of the old caption is gone, and a group no
    // contact was in is not.
    void expectRenamed(Ptr<NKernel::CAccount> const& a_alice, Ptr<NKernel::CZylContactGroup> const& a_old,
        QString const& a_newCaption, Ptr<NKernel::CZylContactGroup> const& a_spare)
    {
        Ptr<NKernel::CContact> const bob = a_alice->contact(kOscarKernelBob);
        ASSERT_TRUE(bob);
        EXPECT_EQ(captionsOf(bob), QStringList { a_newCaption });
        ASSERT_TRUE(waitFor([&] { return !m_world.kernel.zylAccount->allZylGroups().contains(a_old); }));
        for (Ptr<NKernel::CZylContactGroup> const& group : m_world.kernel.zylAccount->allZylGroups())
            EXPECT_NE(group->caption(), a_old->caption());
        EXPECT_TRUE(m_world.kernel.zylAccount->allZylGroups().contains(a_spare));
    }

    sandbox::oscar::World m_oscarWorld = sandbox::oscar::World::fromJson(defaultWorld());
    sandbox::oscar::LoginServer m_login { m_oscarWorld };
    sandbox::oscar::BosServer m_bos { m_oscarWorld, m_login };
};

TEST_F(OscarKernelTest, AMessageGoesEachWayAndIsReportedDelivered)
{
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    Ptr<NKernel::CAccount> const bob = icqAccount(kOscarKernelBob, QStringLiteral("secret2"));
    ASSERT_TRUE(signOn());

    QString const greeting = QStringLiteral("<mm><p>Привет,<br>Bob</p></mm>");
    Ptr<IMessage> const toBob = send(contactOf(alice, kOscarKernelBob), greeting);
    Ptr<IMessage> const atBob = incomingFrom(bob, kOscarKernelAlice);
    ASSERT_TRUE(atBob);
    EXPECT_EQ(atBob->formattedtext(), greeting);
    EXPECT_TRUE(waitForDelivery(toBob));

    QString const answer = QStringLiteral("<mm><p>Hi &lt;Alice&gt;</p></mm>");
    Ptr<IMessage> const toAlice = send(contactOf(bob, kOscarKernelAlice), answer);
    Ptr<IMessage> const atAlice = incomingFrom(alice, kOscarKernelBob);
    ASSERT_TRUE(atAlice);
    EXPECT_EQ(atAlice->formattedtext(), answer);
    EXPECT_TRUE(waitForDelivery(toAlice));
}

// Edits the server refuses, made as the contact list's commands make them
// (their results' errors shown to the user): each fails, is told once in
// words naming what was refused and the account, leaves the list as it was,
// and nothing but a notification reaches the event loop's guard.
TEST_F(OscarKernelTest, ARefusedListEditFailsItselfIsToldOnceAndChangesNothing)
{
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    ASSERT_TRUE(signOn());
    Ptr<NKernel::CZylAccount> const zylAccount = m_world.kernel.zylAccount;
    Ptr<NKernel::CContact> const bobContact = contactOf(alice, kOscarKernelBob);
    Ptr<NKernel::CZylContact> const bob = bobContact->_zylContact();
    ASSERT_TRUE(bob);
    Ptr<NKernel::CZylContactGroup> const work
        = check_cast<NKernel::CZylContactGroup>(zylAccount->createNewGroup(QStringLiteral("Colleagues")));
    ASSERT_TRUE(waitFor([&] { return work->hasAnyProtocolInfo(alice); }));
    Ptr<NKernel::CZylContactGroup> general;
    for (Ptr<NKernel::CZylContactGroup> const& group : zylAccount->allZylGroups()) {
        if (group->caption() == QLatin1String("General") && group->hasAnyProtocolInfo(alice))
            general = group;
    }
    ASSERT_TRUE(general);
    Ptr<NKernel::CContact> const stranger = contactOf(alice, QStringLiteral("100003"));
    auto const groupsBefore = zylAccount->allZylGroups();
    m_world.takePopups();
    CTestApplication::instance()->takeReports();

    struct Case
    {
        char const* name;
        std::function<Ptr<defer::defer_base>()> edit;
        // What the one text names besides the account.
        char const* names;
    };
    std::vector<Case> const cases = {
        { "a second group", [&] { return bob->addToGroup(work); }, "Alice" },
        { "an empty group's removal", [&] { return work->remove(); }, "Colleagues" },
        { "a group's rename", [&] { return work->setCaption(QStringLiteral("Team")); }, "Colleagues" },
        { "a contact's rename", [&] { return bob->setCaption(QStringLiteral("Bobby")); }, "Bob" },
        { "a move", [&] { return bob->move(general, work); }, "Bob" },
        { "a contact's removal", [&] { return bob->remove(); }, "Bob" },
        { "the removal of the group that holds it", [&] { return general->remove(); }, "Bob" },
        { "a contact from outside the list", [&] { return stranger->addToGroup(work); }, "100003" },
        // As the add window adds one to a group it names.
        { "a contact from outside the list into a new group",
            [&] { return stranger->addToGroup(zylAccount->createNewGroup(QStringLiteral("Family"))); }, "Family" },
    };
    m_bos.setEditResult(0x000A);
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        Ptr<defer::defer_base> const result = item.edit();
        result->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
        auto const outcome = watchResult(result);
        ASSERT_TRUE(waitFor([&] { return outcome->done || outcome->failed; }));
        settleEvents();
        EXPECT_TRUE(outcome->failed);
        QStringList const shown = m_world.takePopups();
        EXPECT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        for (QString const& text : shown) {
            EXPECT_TRUE(text.contains(QLatin1String("Alice"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(item.names))) << text.toStdString();
            EXPECT_FALSE(text.startsWith(QStringLiteral("Ошибка протокола"))) << text.toStdString();
        }
        for (CTestApplication::Report const& report : CTestApplication::instance()->takeReports())
            EXPECT_TRUE(dynamic_cast<INotification const*>(report.exception.get())) << report.text;
        EXPECT_EQ(bob->allGroups(), NKernel::CSmallSet<Ptr<NKernel::CZylContactGroup>> { general });
        EXPECT_EQ(bobContact->caption(), QStringLiteral("Bob"));
        EXPECT_TRUE(stranger->allGroups().isEmpty());
        EXPECT_EQ(work->caption(), QStringLiteral("Colleagues"));
        EXPECT_TRUE(work->hasAnyProtocolInfo(alice));
        EXPECT_TRUE(general->hasAnyProtocolInfo(alice));
        EXPECT_TRUE(zylAccount->allZylGroups().contains(work));
        EXPECT_TRUE(zylAccount->allZylGroups().contains(general));
        EXPECT_EQ(zylAccount->allZylGroups(), groupsBefore);
    }
    m_bos.setEditResult(0);
}

// A second client of the account renamed the group while this one was
// offline.
TEST_F(OscarKernelTest, AGroupRenamedElsewhereBetweenSessionsIsRenamedHere)
{
    captionAliceGroup(QStringLiteral("Classmates"));
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    Ptr<NKernel::CZylContactGroup> const spare = userGroup(QStringLiteral("Spare classmates"));
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(alice->contact(kOscarKernelBob));
    Ptr<NKernel::CZylContactGroup> const old = alice->group(1);
    ASSERT_TRUE(old);
    ASSERT_EQ(old->caption(), QStringLiteral("Classmates"));
    ASSERT_TRUE(signOff());

    captionAliceGroup(QStringLiteral("Schoolmates"));
    ASSERT_TRUE(signOn());

    expectRenamed(alice, old, QStringLiteral("Schoolmates"), spare);
}

// Renamed here, and the program killed before the list was saved: the file
// holds Bob in the group of the old caption, the server the new one.
TEST_F(OscarKernelTest, AGroupRenamedHereButSavedUnderItsOldCaptionIsRenamedAtSignOn)
{
    captionAliceGroup(QStringLiteral("Neighbours"));
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    Ptr<NKernel::CZylContactGroup> const old = userGroup(QStringLiteral("Flatmates"));
    Ptr<NKernel::CZylContactGroup> const spare = userGroup(QStringLiteral("Spare flatmates"));
    // As the list's loader makes Bob from the file.
    NKernel::CAccountManager& manager = m_world.kernel.manager();
    Ptr<NKernel::CContact> const bob = manager._contactFactory()->_create(Uin(kOscarKernelBob), alice);
    bob->setPreloadGroup({ old });
    Ptr<NKernel::CZylContact> const merged = manager._zylContactFactory()->_create(m_world.kernel.zylAccount, QUuid());
    manager._contactFactory()->_attache(bob, merged);
    manager._zylContactFactory()->_attache(merged);
    ASSERT_TRUE(old->allZylContacts().contains(merged));

    ASSERT_TRUE(signOn());

    expectRenamed(alice, old, QStringLiteral("Neighbours"), spare);
}

// Real servers keep contacts under a group their list no longer holds.
TEST_F(OscarKernelTest, AContactUnderAGroupTheListLacksIsKeptWithoutAGroup)
{
    QJsonObject root = QJsonDocument::fromJson(defaultWorld()).object();
    QJsonArray users = root.value(QStringLiteral("users")).toArray();
    for (int index = 0; index < users.size(); ++index) {
        QJsonObject user = users.at(index).toObject();
        if (user.value(QStringLiteral("uin")).toString() == kOscarKernelAlice)
            user.insert(QStringLiteral("orphans"), QJsonArray { QStringLiteral("100003") });
        users.replace(index, user);
    }
    root.insert(QStringLiteral("users"), users);
    m_oscarWorld = sandbox::oscar::World::fromJson(QJsonDocument(root).toJson());
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    logRecords().take();

    ASSERT_TRUE(signOn());

    Ptr<NKernel::CContact> const orphan = alice->contact(QStringLiteral("100003"));
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->allGroups(),
        NKernel::CSmallSet<Ptr<NKernel::CZylContactGroup>> { m_world.kernel.zylAccount->_nullGroup() });
    ASSERT_TRUE(orphan->_zylContact());
    EXPECT_TRUE(orphan->_zylContact()->isInZylAccount());
    ASSERT_TRUE(alice->contact(kOscarKernelBob));
    EXPECT_EQ(captionsOf(alice->contact(kOscarKernelBob)), QStringList { QStringLiteral("General") });
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    EXPECT_TRUE(std::any_of(warnings.cbegin(), warnings.cend(),
        [](std::wstring const& a_text) { return a_text.find(L"100003") != std::wstring::npos; }));
}

// A group with no contacts, renamed or deleted on a second client while this
// one was offline: the server's list holds its id under the new caption, or
// not at all, and no group of the old caption is left here.
TEST_F(OscarKernelTest, AnEmptyGroupRenamedOrDeletedElsewhereLeavesNoGroupOfItsOldCaption)
{
    struct Case
    {
        char const* name;
        // The second client's edit of Alice's group of id 7.
        std::function<void(QList<sandbox::oscar::ListItem>&)> edit;
    };
    std::vector<Case> const cases = {
        { "renamed",
            [](QList<sandbox::oscar::ListItem>& a_list) {
                for (sandbox::oscar::ListItem& item : a_list) {
                    if (item.type == 1 && item.groupId == 7)
                        item.name = QStringLiteral("Vacant");
                }
            } },
        { "deleted",
            [](QList<sandbox::oscar::ListItem>& a_list) {
                a_list.erase(std::remove_if(a_list.begin(), a_list.end(),
                                 [](sandbox::oscar::ListItem const& a_item) { return a_item.groupId == 7; }),
                    a_list.end());
            } },
    };
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        QList<sandbox::oscar::ListItem>& list = m_oscarWorld.user(kOscarKernelAlice)->list;
        list << sandbox::oscar::ListItem { QStringLiteral("Empty"), 7, 0, 1, {} };
        ASSERT_TRUE(signOn());
        Ptr<NKernel::CZylContactGroup> const empty = alice->group(7);
        ASSERT_TRUE(empty);
        ASSERT_EQ(empty->caption(), QStringLiteral("Empty"));
        ASSERT_TRUE(signOff());

        item.edit(list);
        ASSERT_TRUE(signOn());
        settleEvents();

        QStringList captions;
        for (Ptr<NKernel::CZylContactGroup> const& group : m_world.kernel.zylAccount->allZylGroups())
            captions << group->caption();
        EXPECT_FALSE(captions.contains(QStringLiteral("Empty"))) << captions.join(", ").toStdString();
        ASSERT_TRUE(signOff());
        item.edit(list);
        list.erase(std::remove_if(list.begin(), list.end(),
                       [](sandbox::oscar::ListItem const& a_item) { return a_item.groupId == 7; }),
            list.end());
    }
}

// The same across a restart: the program ends after the sign-off, a second
// client renames or deletes the empty group, and the next run of the
// program reads the profile and signs on. A renamed group keeps its state.
TEST_F(OscarKernelTest, AnEmptyGroupRenamedOrDeletedElsewhereBeforeARestartLeavesNoGroupOfItsOldCaption)
{
    QString const viewSet = QStringLiteral("cl");
    struct Case
    {
        char const* name;
        QString caption;
    };
    // An empty caption: the second client deleted the group.
    Case const cases[] = { { "renamed", QStringLiteral("Vacant") }, { "deleted", QString() } };
    icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    QList<sandbox::oscar::ListItem>& list = m_oscarWorld.user(kOscarKernelAlice)->list;
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        list << sandbox::oscar::ListItem { QStringLiteral("Empty"), 7, 0, 1, {} };
        ASSERT_TRUE(signOn());
        Ptr<NKernel::CZylContactGroup> const empty = m_accounts.first()->group(7);
        ASSERT_TRUE(empty);
        empty->properties(viewSet).setSerializable(true, true);
        empty->setPropertyValue(QStringLiteral("order"), 3.5, viewSet);
        ASSERT_TRUE(signOff());
        SavedProfile const saved = saveProfile();

        for (int index = list.size() - 1; index >= 0; --index) {
            if (list[index].groupId != 7)
                continue;
            if (item.caption.isEmpty())
                list.removeAt(index);
            else
                list[index].name = item.caption;
        }
        ASSERT_NO_FATAL_FAILURE(startAgainFrom(saved, { { kOscarKernelAlice, QStringLiteral("secret1") } }));
        ASSERT_TRUE(groupCaptions().contains(QStringLiteral("Empty"))) << "the profile holds the group";
        ASSERT_TRUE(signOn());
        settleEvents();

        QStringList const captions = groupCaptions();
        EXPECT_FALSE(captions.contains(QStringLiteral("Empty"))) << captions.join(", ").toStdString();
        if (!item.caption.isEmpty()) {
            EXPECT_EQ(captions.count(item.caption), 1) << captions.join(", ").toStdString();
            Ptr<NKernel::CZylContactGroup> const renamed = m_accounts.first()->group(7);
            ASSERT_TRUE(renamed);
            EXPECT_EQ(renamed->propertyValue(QStringLiteral("order"), viewSet), QVariant(3.5));
        }
        ASSERT_TRUE(signOff());
        list.erase(std::remove_if(list.begin(), list.end(),
                       [](sandbox::oscar::ListItem const& a_item) { return a_item.groupId == 7; }),
            list.end());
    }
}

// A second client edits groups that hold contacts while this program is not
// running; the next run's sign-on shows each contact where the server has it
// and no group of a caption the server's list no longer holds.
TEST_F(OscarKernelTest, GroupsEditedElsewhereBeforeARestartEndAsTheServerHoldsThem)
{
    QString const echo = QStringLiteral("100003");
    using List = QList<sandbox::oscar::ListItem>;
    auto const groupItem = [](QString const& a_caption, quint16 a_id) {
        return sandbox::oscar::ListItem { a_caption, a_id, 0, 1, {} };
    };
    // Each contact's item moves to the group of that id.
    auto const moveTo = [](List& a_list, QString const& a_uin, quint16 a_groupId) {
        for (sandbox::oscar::ListItem& item : a_list) {
            if (item.type == 0 && item.name == a_uin)
                item.groupId = a_groupId;
        }
    };
    auto const caption = [](List& a_list, quint16 a_groupId, QString const& a_caption) {
        for (sandbox::oscar::ListItem& item : a_list) {
            if (item.type == 1 && item.groupId == a_groupId)
                item.name = a_caption;
        }
    };
    struct Case
    {
        char const* name;
        std::function<void(List&)> edit;
        // Bob's and Echo's groups after the next sign-on.
        QString bobGroup;
        QString echoGroup;
        QStringList groups;
    };
    Case const cases[] = {
        { "renamed, its contact moved out and another in",
            [&](List& a_list) {
                caption(a_list, 7, QStringLiteral("Job"));
                moveTo(a_list, echo, 1);
                moveTo(a_list, kOscarKernelBob, 7);
            },
            QStringLiteral("Job"), QStringLiteral("General"),
            { QStringLiteral("General"), QStringLiteral("Home"), QStringLiteral("Job") } },
        { "captions swapped",
            [&](List& a_list) {
                caption(a_list, 7, QStringLiteral("Home"));
                caption(a_list, 8, QStringLiteral("Work"));
            },
            QStringLiteral("General"), QStringLiteral("Home"),
            { QStringLiteral("General"), QStringLiteral("Home"), QStringLiteral("Work") } },
        { "deleted and a new group given its id",
            [&](List& a_list) {
                caption(a_list, 7, QStringLiteral("Fresh"));
                moveTo(a_list, echo, 8);
            },
            QStringLiteral("General"), QStringLiteral("Home"),
            { QStringLiteral("Fresh"), QStringLiteral("General"), QStringLiteral("Home") } },
    };
    QSet<QString> const named = { QStringLiteral("General"), QStringLiteral("Work"), QStringLiteral("Home"),
        QStringLiteral("Job"), QStringLiteral("Fresh") };
    icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    List& list = m_oscarWorld.user(kOscarKernelAlice)->list;
    List const original = list;
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        list = original;
        list << groupItem(QStringLiteral("Work"), 7) << groupItem(QStringLiteral("Home"), 8)
             << sandbox::oscar::ListItem { echo, 7, 3, 0, {} };
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(m_accounts.first()->contact(echo));
        ASSERT_TRUE(signOff());
        SavedProfile const saved = saveProfile();

        item.edit(list);
        ASSERT_NO_FATAL_FAILURE(startAgainFrom(saved, { { kOscarKernelAlice, QStringLiteral("secret1") } }));
        ASSERT_TRUE(signOn());
        settleEvents();

        Ptr<NKernel::CAccount> const alice = m_accounts.first();
        ASSERT_TRUE(alice->contact(kOscarKernelBob));
        ASSERT_TRUE(alice->contact(echo));
        EXPECT_EQ(captionsOf(alice->contact(kOscarKernelBob)), QStringList { item.bobGroup });
        EXPECT_EQ(captionsOf(alice->contact(echo)), QStringList { item.echoGroup });
        // Of the groups the cases name; other tests of the kernel leave theirs.
        QStringList captions;
        for (QString const& each : groupCaptions()) {
            if (named.contains(each))
                captions << each;
        }
        captions.sort();
        EXPECT_EQ(captions, item.groups);
        ASSERT_TRUE(signOff());
    }
}

// Alice's and Bob's accounts share the group of their lists; Bob's account
// is removed, and then a second client of Alice's renames the group: the
// removed account's ids keep no group of the old caption.
TEST_F(OscarKernelTest, AGroupOfARemovedAccountAndOneRenamedElsewhereGoesAtTheNextSignOn)
{
    icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    Ptr<NKernel::CAccount> const bob = icqAccount(kOscarKernelBob, QStringLiteral("secret2"));
    ASSERT_TRUE(signOn());
    Ptr<NKernel::CZylContactGroup> const general = bob->group(1);
    ASSERT_TRUE(general);
    ASSERT_EQ(m_accounts.first()->group(1), general);
    ASSERT_TRUE(signOff());
    m_accounts.removeAll(bob);
    auto const removal = watchResult(bob->remove());
    ASSERT_TRUE(waitFor([&] { return removal->done || removal->failed; }));
    ASSERT_TRUE(removal->done);

    captionAliceGroup(QStringLiteral("Main"));
    ASSERT_TRUE(signOn());
    settleEvents();

    QStringList const captions = groupCaptions();
    EXPECT_FALSE(captions.contains(QStringLiteral("General"))) << captions.join(", ").toStdString();
    EXPECT_EQ(captionsOf(m_accounts.first()->contact(kOscarKernelBob)), QStringList { QStringLiteral("Main") });
}

// Alice's and Bob's accounts share the group of their lists; a second
// client of Alice's renames it while the program is not running: the next
// run's sign-on gives Alice's contact the new caption and keeps the group
// of the old one, Bob's server still holding it.
TEST_F(OscarKernelTest, AGroupOfTwoAccountsRenamedOnOnesServerBeforeARestartStaysForTheOther)
{
    icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    icqAccount(kOscarKernelBob, QStringLiteral("secret2"));
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(signOff());
    SavedProfile const saved = saveProfile();

    captionAliceGroup(QStringLiteral("Main"));
    ASSERT_NO_FATAL_FAILURE(startAgainFrom(
        saved, { { kOscarKernelAlice, QStringLiteral("secret1") }, { kOscarKernelBob, QStringLiteral("secret2") } }));
    ASSERT_TRUE(signOn());
    settleEvents();

    auto const account = [this](QString const& a_uin) {
        auto const found = std::find_if(m_accounts.cbegin(), m_accounts.cend(),
            [&](Ptr<NKernel::CAccount> const& a_account) { return a_account->uin() == a_uin; });
        return found == m_accounts.cend() ? Ptr<NKernel::CAccount>() : *found;
    };
    Ptr<NKernel::CAccount> const alice = account(kOscarKernelAlice);
    Ptr<NKernel::CAccount> const bob = account(kOscarKernelBob);
    ASSERT_TRUE(alice && bob);
    ASSERT_TRUE(alice->contact(kOscarKernelBob) && bob->contact(kOscarKernelAlice));
    EXPECT_EQ(captionsOf(alice->contact(kOscarKernelBob)), QStringList { QStringLiteral("Main") });
    EXPECT_EQ(captionsOf(bob->contact(kOscarKernelAlice)), QStringList { QStringLiteral("General") });
    ASSERT_TRUE(signOff());
}

// A contact the server keeps under a group gone from its list, which the
// user then moves into a group, renames or removes: the next sign-on shows it as the
// user left it.
TEST_F(OscarKernelTest, AnOrphanMovedRenamedOrRemovedStaysSoAtTheNextSignOn)
{
    QString const orphanUin = QStringLiteral("100003");
    struct Case
    {
        char const* name;
        std::function<Ptr<defer::defer_base>(Ptr<NKernel::CZylContact> const&, Ptr<NKernel::CZylContactGroup> const&)>
            edit;
        // Captions of the groups the orphan is in after the next sign-on;
        // empty when it is gone.
        QStringList captions;
    };
    Ptr<NKernel::CZylContactGroup> const none = m_world.kernel.zylAccount->_nullGroup();
    std::vector<Case> const cases = {
        { "moved", [&](auto const& a_orphan, auto const& a_general) { return a_orphan->move(none, a_general); },
            { QStringLiteral("General") } },
        { "removed", [&](auto const& a_orphan, auto const&) { return a_orphan->remove(); }, {} },
        { "renamed", [&](auto const& a_orphan, auto const&) { return a_orphan->setCaption(QStringLiteral("Carol")); },
            { none->caption() } },
    };
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    sandbox::oscar::User* const user = m_oscarWorld.user(kOscarKernelAlice);
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        user->list << sandbox::oscar::ListItem { orphanUin, 40, 90, 0, {} };
        ASSERT_TRUE(signOn());
        Ptr<NKernel::CContact> const orphan = alice->contact(orphanUin);
        ASSERT_TRUE(orphan);
        ASSERT_TRUE(orphan->_zylContact());
        Ptr<NKernel::CZylContactGroup> general;
        for (Ptr<NKernel::CZylContactGroup> const& group : m_world.kernel.zylAccount->allZylGroups()) {
            if (group->caption() == QLatin1String("General"))
                general = group;
        }
        ASSERT_TRUE(general);
        auto const outcome = watchResult(item.edit(orphan->_zylContact(), general));
        ASSERT_TRUE(waitFor([&] { return outcome->done || outcome->failed; }));
        EXPECT_TRUE(outcome->done);
        settleEvents();
        ASSERT_TRUE(signOff());

        ASSERT_TRUE(signOn());
        settleEvents();
        Ptr<NKernel::CContact> const again = alice->contact(orphanUin);
        QStringList const captions = again ? captionsOf(again) : QStringList();
        EXPECT_EQ(captions, item.captions);
        if (again && std::string(item.name) == "renamed") {
            EXPECT_EQ(again->caption(), QStringLiteral("Carol"));
        }
        QStringList serverItems;
        for (sandbox::oscar::ListItem const& listed : user->list) {
            if (listed.name == orphanUin)
                serverItems << QString::number(listed.groupId);
        }
        EXPECT_EQ(serverItems.size(), item.captions.size()) << serverItems.join(", ").toStdString();
        ASSERT_TRUE(signOff());
        user->list.erase(std::remove_if(user->list.begin(), user->list.end(),
                             [&](sandbox::oscar::ListItem const& a_item) { return a_item.name == orphanUin; }),
            user->list.end());
    }
}

// A second client of the account renames, then deletes, an empty group
// while this one is online: the server's edits reach it at once.
TEST_F(OscarKernelTest, AnEmptyGroupRenamedThenDeletedOnAnotherClientOnlineGoesHereToo)
{
    m_oscarWorld.user(kOscarKernelAlice)->list << sandbox::oscar::ListItem { QStringLiteral("Empty"), 7, 0, 1, {} };
    Ptr<NKernel::CAccount> const alice = icqAccount(kOscarKernelAlice, QStringLiteral("secret1"));
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(alice->group(7));
    auto const captions = [&] {
        QStringList all;
        for (Ptr<NKernel::CZylContactGroup> const& group : m_world.kernel.zylAccount->allZylGroups())
            all << group->caption();
        return all;
    };

    m_bos.push(
        kOscarKernelAlice, 0x0009, sandbox::oscar::ListItem { QStringLiteral("Vacant"), 7, 0, 1, {} }, 0x80000101);
    ASSERT_TRUE(waitFor([&] { return alice->group(7) && alice->group(7)->caption() == QStringLiteral("Vacant"); }));
    settleEvents();
    EXPECT_FALSE(captions().contains(QStringLiteral("Empty"))) << captions().join(", ").toStdString();

    m_bos.push(
        kOscarKernelAlice, 0x000A, sandbox::oscar::ListItem { QStringLiteral("Vacant"), 7, 0, 1, {} }, 0x80000102);
    ASSERT_TRUE(waitFor([&] { return !alice->group(7); }));
    settleEvents();
    EXPECT_FALSE(captions().contains(QStringLiteral("Vacant"))) << captions().join(", ").toStdString();
}

} // namespace
