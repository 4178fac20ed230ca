/*
 * Checks that edits of groups and contacts made through a connected account become the right
 * requests, in the right order, and settle with the right result. An edit reaches a scripted fake
 * connection, which records the call and answers it or holds it back; the test then plays the
 * server's report through onGroupAdded or onContactAdded. What was sent is read back as the calls
 * past a mark the fixture sets once it is connected. A request may go out later than the edit that
 * causes it, so tests wait for a result or run the event loop before they compare.
 */
#include "core/kernel/fakes/contact_list.h"
#include "core/kernel/fakes/one_account_test.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include <weftline/sequence/notification_interfaces.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

// The record of a group report, with the caption as its one field.
QHash<QString, QVariant> writerGroupRecord(QString const& a_caption)
{
    return { { QStringLiteral("caption"), a_caption } };
}

// A connected "fake://" account "12" whose server list the test reports:
// the fake answers every request at once unless scripted, and reports
// nothing back, so the test plays the server's reports.
class WriterEditsTest : public OneAccountTest
{
protected:
    WriterEditsTest()
    {
        // The steps follow a login: status, finished connection, loaded list, groups. Posted
        // events are run after the first two so that each has taken effect before the next.
        m_account->setStatus(ContactStatus::Online);
        processPostedEvents();
        m_connection.completeNetwork();
        processPostedEvents();
        m_account->onContactListLoaded();
        // Protocol groups 1 and 2 share a caption and so stand for one contact group, which lets a
        // test tell a group from the ids behind it. The cookie 0 marks a report that answers no
        // request.
        m_account->onGroupAdded(1, writerGroupRecord("Friends"), 0);
        m_account->onGroupAdded(2, writerGroupRecord("Friends"), 0);
        m_account->onGroupAdded(5, writerGroupRecord("Work"), 0);
        // Taken last, so that the calls made while connecting stay out of sentCalls().
        m_sent = m_connection.calls().size();
    }

    // The calls since the fixture was ready, each as its operation and
    // arguments.
    QList<FakeCall> sentCalls() const { return m_connection.calls().mid(m_sent); }
    QStringList sentOperations() const
    {
        QStringList operations;
        for (FakeCall const& call : sentCalls())
            operations.append(call.operation);
        return operations;
    }
    // The cookie of the last call of the operation; 0 when none.
    quint64 cookieOf(QString const& a_operation) const
    {
        // sentCalls() builds a new list at each call, so one is kept here for both ends of the
        // walk to belong to it.
        QList<FakeCall> const calls = sentCalls();
        for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
            if (it->operation == a_operation)
                return it->cookie;
        }
        return 0;
    }

    // Creates a group and attaches it to the Zyl account. The server has not reported it, so it
    // has no protocol id until onGroupAdded comes with the cookie of its addGroup request.
    Ptr<NKernel::CZylContactGroup> userGroup(QString const& a_caption)
    {
        NKernel::CZylContactGroupFactory& groups = *m_world.kernel.manager()._groupFactory();
        Ptr<NKernel::CZylContactGroup> const group = groups._create(a_caption, m_world.kernel.zylAccount, QString());
        groups._attache(group);
        return group;
    }
    Ptr<NKernel::CContact> contact(QString const& a_uin) { return m_account->contact(a_uin); }

    // Waits for the result; true when it succeeded.
    bool settled(Ptr<defer::defer_base> const& a_result)
    {
        // The wait ends on either flag, so a failure gives false without running into the time
        // limit; a wait that runs out gives false too.
        return m_world.waitFor([&] { return a_result->m_success || a_result->m_error; }) && a_result->m_success;
    }

    int m_sent = 0;
};

// The contact cannot be added before the group has an id, so the first edit needs two requests.
// The rename made meanwhile has to wait behind both.
TEST_F(WriterEditsTest, AddingToAGroupWithoutAnIdCreatesItOnTheServerFirstInTheSameEdit)
{
    m_account->onContactAdded("555", 5, {}, 0);
    Ptr<NKernel::CZylContactGroup> const family = userGroup("Family");
    m_connection.script("addGroup", { FakeAnswer::Never, 0 });

    Ptr<defer::defer_base> const added = m_account->_addContact(contact("555"), family);
    Ptr<defer::defer_base> const later = m_account->_renameGroup(m_account->group(5), "Office");
    ASSERT_TRUE(m_world.waitFor([&] { return cookieOf("addGroup") != 0; }));
    // Both edits have been made by now, yet one request is out: addContact lacks its group id and
    // renameGroup stands behind it.
    EXPECT_EQ(QStringList { "addGroup" }, sentOperations());
    EXPECT_EQ("Family", sentCalls().first().arguments.value(0));

    // The server reports the group it made under the request's cookie.
    m_account->onGroupAdded("g7", writerGroupRecord("Family"), cookieOf("addGroup"));
    ASSERT_TRUE(settled(later));
    EXPECT_EQ((QStringList { "addGroup", "addContact", "renameGroup" }), sentOperations());
    // The id is the one from the report. It is text here and a number for the other groups, as ids
    // travel in a QVariant.
    EXPECT_EQ((QVariantList { "555", "g7", QString() }), sentCalls().at(1).arguments);
    EXPECT_TRUE(settled(added));
}

// A second add of a group still being created joins the request under way, and the one report
// completes it with the same id.
TEST_F(WriterEditsTest, TwoAddsOfOneGroupSendOneRequest)
{
    Ptr<NKernel::CZylContactGroup> const family = userGroup("Family");
    m_connection.script("addGroup", { FakeAnswer::Never, 0 });

    sequence::deferred_result<QVariant> const first = m_account->_addGroup(family);
    sequence::deferred_result<QVariant> const second = m_account->_addGroup(family);
    ASSERT_TRUE(m_world.waitFor([&] { return cookieOf("addGroup") != 0; }));
    m_account->onGroupAdded(8, writerGroupRecord("Family"), cookieOf("addGroup"));

    // The second result is the one to wait for: it has no request of its own and would hang if the
    // report reached the first caller alone.
    ASSERT_TRUE(m_world.waitFor([&] { return second.is_complited(); }));
    EXPECT_EQ(QStringList { "addGroup" }, sentOperations());
    QVariant id;
    // The id stays an invalid QVariant unless the callback runs, so the comparison with 8 also
    // shows that it did.
    second.add_callback([&id](QVariant const& a_id) { id = a_id; });
    processPostedEvents();
    EXPECT_EQ(8, id);
}

// Ids 1 and 2 are one contact group, but the contact is in 2 and not in 1. Leaving the group must
// name 2 alone and must not touch 5.
TEST_F(WriterEditsTest, RemovingAContactLeavesOnlyTheIdsItHoldsOfTheGroup)
{
    m_account->onContactAdded("555", 2, {}, 0);
    m_account->onContactAdded("555", 5, {}, 0);
    Ptr<NKernel::CZylContactGroup> const friends = m_account->group(1);
    ASSERT_EQ(friends, m_account->group(2));

    ASSERT_TRUE(settled(contact("555")->removeFromGroup(friends)));

    ASSERT_EQ(QStringList { "removeContact" }, sentOperations());
    EXPECT_EQ((QVariantList { "555", 2 }), sentCalls().first().arguments);
}

// The group "Friends" is made of ids 1 and 2, so one removal by the user takes two requests, and
// both are out by the time its result succeeds.
TEST_F(WriterEditsTest, RemovingAGroupRemovesEveryProtocolGroupItStandsFor)
{
    ASSERT_TRUE(settled(m_account->removeGroup(m_account->group(1))));

    QList<FakeCall> const calls = sentCalls();
    ASSERT_EQ((QStringList { "removeGroup", "removeGroup" }), sentOperations());
    // Sorted because the order of the two removals is left open.
    QList<int> removed { calls.at(0).arguments.value(0).toInt(), calls.at(1).arguments.value(0).toInt() };
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ((QList<int> { 1, 2 }), removed);
}

// A contact reported with an invalid group id lands in the null group. The server has no such
// group to remove it from, so the move comes down to one addContact with the target, 5.
TEST_F(WriterEditsTest, MovingOutOfTheNullGroupAddsToTheTarget)
{
    m_account->onContactAdded("300", QVariant(), {}, 0);
    Ptr<NKernel::CZylContactGroup> const nullGroup = m_world.kernel.zylAccount->_nullGroup();
    ASSERT_TRUE(contact("300")->allGroups().contains(nullGroup));

    ASSERT_TRUE(settled(contact("300")->move(nullGroup, m_account->group(5))));

    ASSERT_EQ(QStringList { "addContact" }, sentOperations());
    EXPECT_EQ(5, sentCalls().first().arguments.value(1));
}

// Removing a group the server was never told of, renaming one to the caption it has, and taking a
// contact out of a group it is not in. m_success is read without a wait, so these have to settle
// before they return.
TEST_F(WriterEditsTest, EditsThatNeedNoRequestSucceedAtOnce)
{
    m_account->onContactAdded("555", 5, {}, 0);
    Ptr<NKernel::CZylContactGroup> const family = userGroup("Family");
    EXPECT_TRUE(m_account->_removeGroup(family)->m_success);
    EXPECT_TRUE(m_account->_renameGroup(m_account->group(5), "Work")->m_success);
    EXPECT_TRUE(m_account->_removeContact(contact("555"), family)->m_success);
    processPostedEvents();
    EXPECT_TRUE(sentOperations().isEmpty());
}

TEST_F(WriterEditsTest, TheAccountsAndContactsEditsReachTheConnection)
{
    m_account->onContactAdded("555", 5, {}, 0);
    Ptr<NKernel::CZylContactGroup> const family = userGroup("Family");
    m_connection.script("addGroup", { FakeAnswer::Never, 0 });
    sequence::deferred_result<void> const groupAdded = m_account->addGroup(family);
    ASSERT_TRUE(m_world.waitFor([&] { return cookieOf("addGroup") != 0; }));
    // The report gives the group the id 9, which addToGroup below uses; without an id that edit
    // would have to create the group first.
    m_account->onGroupAdded(9, writerGroupRecord("Family"), cookieOf("addGroup"));
    ASSERT_TRUE(m_world.waitFor([&] { return groupAdded.is_complited(); }));
    EXPECT_TRUE(groupAdded.is_execute_callback());

    EXPECT_TRUE(settled(m_account->renameGroup(m_account->group(5), "Office")));
    EXPECT_TRUE(settled(contact("555")->setCaption("Петя")));
    // Made by the factory and never reported, so this contact is outside the list. It may still be
    // added to a group.
    Ptr<NKernel::CContact> const outside = m_world.kernel.manager()._contactFactory()->_create(Uin("600"), m_account);
    EXPECT_TRUE(settled(outside->addToGroup(family)));
    EXPECT_TRUE(settled(contact("555")->sendAuthorizationRequest("пусти")));
    // The result is not used here, so the test waits for the request itself to appear.
    contact("555")->requestInfo();
    ASSERT_TRUE(m_world.waitFor([&] { return sentOperations().contains("requestContactInfo"); }));

    QList<FakeCall> const calls = sentCalls();
    ASSERT_EQ((QStringList { "addGroup", "renameGroup", "modifyContact", "addContact", "requestAutorization",
                  "requestContactInfo" }),
        sentOperations());
    EXPECT_EQ((QVariantList { 5, "Office", "Work" }), calls.at(1).arguments);
    EXPECT_EQ("555", calls.at(2).arguments.value(0));
    EXPECT_EQ((QHash<QString, QVariant> { { "caption", "Петя" } }), calls.at(2).arguments.value(1).toHash());
    EXPECT_EQ((QVariantList { "600", 9, QString() }), calls.at(3).arguments);
    EXPECT_EQ((QVariantList { "555", "пусти" }), calls.at(4).arguments);
    EXPECT_EQ("555", calls.at(5).arguments.value(0));
}

// The test makes no edit: the report of a contact with a nickname and no caption is enough for the
// account to send one.
TEST_F(WriterEditsTest, AListedContactWithoutACaptionTakesItsNicknameOnTheServer)
{
    m_account->onContactAdded("555", 5, { { "nickname", "Вася" } }, 0);

    ASSERT_TRUE(m_world.waitFor([&] { return sentOperations().contains("modifyContact"); }));
    EXPECT_EQ((QHash<QString, QVariant> { { "caption", "Вася" } }), sentCalls().first().arguments.value(1).toHash());
}

// The edit is refused on this side, with a message and before a request is sent.
TEST_F(WriterEditsTest, AContactOutsideTheListCannotBeModified)
{
    Ptr<NKernel::CContact> const outside = m_world.kernel.manager()._contactFactory()->_create(Uin("777"), m_account);
    FailureText const failure(m_account->_modifyContact(outside, { { "caption", "x" } }));

    EXPECT_EQ("Модификация контакта не в контакт листе невозможна", failure.text());
    processPostedEvents();
    EXPECT_TRUE(sentOperations().isEmpty());
}

// A server that refuses an edit: the edit fails, the user reads why once,
// in words, the list stays as it was, and nothing but a notification
// reaches the event loop's guard.
TEST_F(WriterEditsTest, ARefusedEditFailsItselfIsToldOnceAndChangesNothing)
{
    m_account->onContactAdded("555", 5, {}, 0);
    Ptr<NKernel::CZylContact> const zylContact = contact("555")->_zylContact();
    Ptr<NKernel::CZylContactGroup> const friends = m_account->group(1);
    Ptr<NKernel::CZylContactGroup> const work = m_account->group(5);
    Ptr<NKernel::CZylAccount> const zylAccount = m_world.kernel.zylAccount;
    struct Case
    {
        char const* name;
        char const* operation;
        int code;
        // The edit; its result, when it gives one.
        std::function<Ptr<defer::defer_base>()> edit;
    };
    // The lambdas refer to the locals above and must not outlive the test body. createNewGroup
    // gives no result, so its lambda returns an empty pointer and the case is judged by its popup
    // and reports.
    std::vector<Case> const cases = {
        { "a new group", "addGroup", ProtocolErrors::UnknownError,
            [&] {
                zylAccount->createNewGroup(QStringLiteral("Family"));
                return Ptr<defer::defer_base>();
            } },
        { "a second group", "addContact", ProtocolErrors::UnknownError,
            [&] { return zylContact->addToGroup(friends); } },
        { "an empty group's removal", "removeGroup", ProtocolErrors::NotFound, [&] { return friends->remove(); } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // Leftovers are thrown away, so that the single popup counted below belongs to this edit.
        m_world.takePopups();
        CTestApplication::instance()->takeReports();
        m_connection.script(item.operation, { FakeAnswer::AtOnce, item.code });
        Ptr<defer::defer_base> const result = item.edit();
        auto const outcome = result ? watchResult(result) : nullptr;
        QStringList const shown = m_world.takePopups();
        if (outcome) {
            EXPECT_TRUE(outcome->failed);
        }
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_FALSE(shown.first().contains("protocol error")) << shown.first().toStdString();
        // For an exception of another type, or for none, the cast gives null and the report's text
        // is printed.
        for (CTestApplication::Report const& report : CTestApplication::instance()->takeReports())
            EXPECT_TRUE(dynamic_cast<INotification const*>(report.exception.get())) << report.text;
        // The contact is in "Work" alone, as before, and id 1 still leads to the same group
        // object. The cases share one account, so a change left by one would also spoil the next.
        EXPECT_EQ(contact("555")->allGroups().size(), 1);
        EXPECT_TRUE(contact("555")->allGroups().contains(work));
        EXPECT_EQ(m_account->group(1), friends);
        // The refusal is taken back, or it would still be in force for the next case.
        m_connection.script(item.operation, { FakeAnswer::AtOnce, 0 });
    }
}

} // namespace
