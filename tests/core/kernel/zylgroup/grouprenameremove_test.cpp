/*
 * Exercises renaming and removing contact groups of an account, with scripted contacts standing in
 * for members. Both operations return a deferred result, but an unusable caption is thrown at once
 * as a pointer that the catcher must delete. Renaming a group that no account knows replaces it
 * with a new group object, which is possible only while no contact is in it. Removal asks the
 * members to leave first and reaches the accounts only when all of them have agreed.
 */
#include "core/kernel/fakes/contact_list.h"
#include "core/kernel/fakes/scripted_members.h"
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class GroupRenameRemoveTest : public testing::Test
{
protected:
    // A Zyl contact of its own over a scripted contact in the groups.
    Ptr<CEditScriptedContact> member(QString const& a_uin, QSet<Ptr<NKernel::CZylContactGroup>> const& a_groups)
    {
        Ptr<CEditScriptedContact> const made = newEditScriptedContact(m_list.account, a_uin, a_groups);
        // The scripted contact becomes part of a Zyl contact here, which is what makes it count as
        // a member of its groups.
        m_list.merged({ made });
        return made;
    }

    ContactListWorld m_list;
    ShownErrors m_shown { m_list.world };
    Ptr<NKernel::CZylAccount> m_zylAccount = m_list.world.zylAccount;
    Ptr<NKernel::CZylContactGroup> m_work = m_list.group(QStringLiteral("Work"));
};

TEST_F(GroupRenameRemoveTest, AnEmptyGroupNoAccountKnowsIsGoneBeforeRemoveReturns)
{
    // The spy has to exist before the call, because the signal is emitted while remove is still
    // running.
    QSignalSpy byUser(m_zylAccount.get(), &NKernel::CZylAccount::contactListChangedByUser);
    Ptr<defer::defer_base> const removed = m_work->remove();
    EXPECT_TRUE(removed->m_success);
    EXPECT_FALSE(m_work->isInContactList());
    EXPECT_FALSE(m_zylAccount->group(QStringLiteral("Work")));
    ASSERT_EQ(byUser.count(), 1);
    EXPECT_EQ(byUser.first().first().toBool(), true);
}

TEST_F(GroupRenameRemoveTest, SpecialGroupsAreNeitherRemovedNorRenamed)
{
    Ptr<NKernel::CZylContactGroup> const incoming = m_zylAccount->_incomingGroup();
    // Refusals for special groups arrive through the returned result and are not thrown.
    EXPECT_EQ(FailureText(incoming->remove()).text(),
        QStringLiteral("Специальная группа \"Входящие\" не может быть удалена"));
    EXPECT_TRUE(incoming->isInContactList());
    Ptr<NKernel::CZylContactGroup> const null = m_zylAccount->_nullGroup();
    // The caption is empty too, yet the special-group refusal is what comes back, so that check
    // precedes the one for an empty name.
    EXPECT_EQ(FailureText(null->setCaption(QString())).text(),
        QStringLiteral("Специальная группа \"Контакты без группы\" не может быть переименована"));
}

TEST_F(GroupRenameRemoveTest, ARenameToNothingOrToATakenCaptionIsThrownAtOnce)
{
    try {
        m_work->setCaption(QString());
        ADD_FAILURE() << "no error";
    } catch (notify<undefineError>* error) {
        EXPECT_EQ(error->message(), QStringLiteral("Имя группы не может быть пустым."));
        EXPECT_EQ(error->caption(), QStringLiteral("@error@"));
        delete error;
    }
    m_list.group(QStringLiteral("FRIENDS"));
    // Captions are compared without regard to case: "work" collides with the group's own "Work",
    // and "friends" with "FRIENDS". The message quotes the name as it was typed.
    for (QString const& taken : { QStringLiteral("work"), QStringLiteral("friends") }) {
        try {
            m_work->setCaption(taken);
            ADD_FAILURE() << "no error for " << taken.toStdString();
        } catch (NKernel::GroupNameExistException* error) {
            EXPECT_EQ(error->message(), QStringLiteral("Группы с именем \"%1\" уже существует.").arg(taken));
            EXPECT_TRUE(error->needShow());
            delete error;
        }
    }
    EXPECT_EQ(m_work->caption(), QStringLiteral("Work"));
    EXPECT_TRUE(m_work->isInContactList());
}

TEST_F(GroupRenameRemoveTest, AGroupNoAccountKnowsIsReplacedUnlessAContactIsInIt)
{
    // One property and one flag are set so that the test can see them carried over to the
    // replacement group.
    m_work->setPropertyValue(QStringLiteral("expanded"), true);
    m_work->setFlagState(QStringLiteral("pinned"), true);
    Ptr<CEditScriptedContact> const inside = member(QStringLiteral("5"), { m_work });
    Ptr<defer::defer_base> const kept = m_work->setCaption(QStringLiteral("Office"));
    EXPECT_TRUE(kept->m_error);
    EXPECT_FALSE(m_zylAccount->group(QStringLiteral("Office")));

    // Moving the contact to another group leaves this one empty, and the same rename that failed
    // above now succeeds.
    inside->setGroups({ m_list.group(QStringLiteral("Home")) });
    Ptr<defer::defer_base> const replaced = m_work->setCaption(QStringLiteral("Office"));
    EXPECT_TRUE(replaced->m_success);
    Ptr<IZylContactGroup> const office = m_zylAccount->group(QStringLiteral("Office"));
    ASSERT_TRUE(office);
    EXPECT_EQ(office->propertyValue(QStringLiteral("expanded")), QVariant(true));
    EXPECT_TRUE(office->flagState(QStringLiteral("pinned")));
    // The old object is not renamed in place. It drops out of the list, so a pointer kept from
    // before the rename no longer stands for a listed group.
    EXPECT_FALSE(m_work->isInContactList());
}

TEST_F(GroupRenameRemoveTest, AMemberThatCannotLeaveStopsTheRemovalBeforeTheAccounts)
{
    // Known to the account: going on past the members would ask it.
    m_work->addProtocolInfo(m_list.account, QVariant(7), {});
    Ptr<CEditScriptedContact> const first = member(QStringLiteral("5"), { m_work });
    Ptr<CEditScriptedContact> const refusing = member(QStringLiteral("6"), { m_work });
    Ptr<CEditScriptedContact> const third = member(QStringLiteral("7"), { m_work });
    // The refusal sits in the middle, which shows that the third member is still asked after the
    // second has failed.
    refusing->answers.next = EScriptedAnswer::Fail;

    Ptr<defer::defer_base> const removal = m_work->remove();
    FailureText const failure(removal);
    EXPECT_TRUE(removal->m_error);
    // The refusing member's text, below, is the one the user reads.
    EXPECT_EQ(failure.text(), QString());
    for (Ptr<CEditScriptedContact> const& asked : { first, refusing, third })
        EXPECT_EQ(asked->calls, QStringList { QStringLiteral("remove Work") });
    EXPECT_EQ(m_shown.take(), QStringList { scriptedRefusalText(QStringLiteral("6")) });
    EXPECT_TRUE(m_work->isInContactList());
    // The group still holds its record for the account, so the failed removal leaves it as known
    // there as before.
    EXPECT_EQ(m_work->allAccounts(), QSet<Ptr<NKernel::CAccount>> { m_list.account });
}

} // namespace
