/*
 * Checks how a Zyl account finds a talker, names a new group and passes person data and avatars on
 * to its accounts. The fixture works on the Zyl account of a fake world that starts with one
 * attached account; tests detach that one or attach scripted accounts, which record their calls
 * and answer as told. Results are read from the returned deferred, from the recorded calls and
 * from the avatar the Zyl account itself holds.
 */
#include "core/kernel/fakes/contact_list.h"
#include "core/kernel/fakes/scripted_members.h"
#include "support/solid_picture.h"
#include <weftline/sequence/check_exception.h>

#include <gtest/gtest.h>

namespace {

class ZylAccountMembersTest : public testing::Test
{
protected:
    // Makes a scripted account, initialises it and only then attaches it to the Zyl account, so
    // the Zyl account is given one that is ready for use. The caller keeps the pointer to script
    // its answers and read its calls.
    Ptr<CStatusScriptedAccount> attached(QString const& a_uin)
    {
        Ptr<CStatusScriptedAccount> const account = _new_ptr(new CStatusScriptedAccount(m_list.world, a_uin));
        account->init(nullptr);
        m_zylAccount->attachAccount(account);
        return account;
    }

    // Declared before m_zylAccount, whose initialiser reads it.
    ContactListWorld m_list;
    Ptr<NKernel::CZylAccount> m_zylAccount = m_list.world.zylAccount;
};

TEST_F(ZylAccountMembersTest, ATalkerIsAnOwnAccountAContactOfTheOtherSideOrAFreeContact)
{
    Buddy const own { QStringLiteral("1"), QStringLiteral("fake") };
    Buddy const peer { QStringLiteral("5"), QStringLiteral("fake") };
    Ptr<NKernel::CContact> const listed = m_list.contact(QStringLiteral("5"));
    // Puts the account into the cache under its own buddy, so that talker() can find it by uin and
    // network.
    m_zylAccount->_cache()->addAccount(m_list.account, m_list.account->abuddy());

    EXPECT_EQ(m_zylAccount->talker(own, peer), Ptr<ITalker>(m_list.account));
    EXPECT_EQ(m_zylAccount->talker(peer, own), Ptr<ITalker>(listed));
    // An empty second buddy names no own account, so the listed contact "5" does not match
    // although the uin is the same: the result is a separate template contact.
    Ptr<NKernel::CContact> const free = dyn_cast<NKernel::CContact>(m_zylAccount->talker(peer, Buddy {}));
    ASSERT_TRUE(free);
    EXPECT_NE(free, listed);
    EXPECT_TRUE(free->isTemplate());
}

TEST_F(ZylAccountMembersTest, ANewGroupTakesTheFirstFreeCaption)
{
    m_zylAccount->detachAccount(m_list.account);
    m_list.group(QStringLiteral("Новая группа"));
    m_list.group(QStringLiteral("Новая группа 1"));
    m_list.group(QStringLiteral("новая группа 2"));
    // The plain caption and number 1 are taken. "новая группа 2" differs in the case of its first
    // letter and does not count, so 2 is the first free number.
    EXPECT_EQ(m_zylAccount->createNewGroup(QString())->caption(), QStringLiteral("Новая группа 2"));
    Ptr<NKernel::CZylContactGroup> const work = m_list.group(QStringLiteral("Work"));
    // A caption that is already in use gives back the existing group instead of a numbered one.
    EXPECT_EQ(m_zylAccount->createNewGroup(QStringLiteral("Work")), Ptr<IZylContactGroup>(work));
    EXPECT_TRUE(m_zylAccount->createNewGroup(QStringLiteral("Work"))->isInContactList());
}

TEST_F(ZylAccountMembersTest, PersonDataAndAnAvatarNeedAnAccountToGoTo)
{
    m_zylAccount->detachAccount(m_list.account);
    // With the world's account detached nobody can take the data, so both deferreds have failed by
    // the time they are returned.
    EXPECT_TRUE(m_zylAccount->setAvatar(pngBytes(solidPicture(2, Qt::red)))->m_error);
    EXPECT_TRUE(m_zylAccount->setInfo({ { NKernel::FirstName, QStringLiteral("Ann") } })->m_error);
}

TEST_F(ZylAccountMembersTest, AnUnreadablePictureIsRefusedBeforeAnythingIsStored)
{
    Ptr<CStatusScriptedAccount> const first = attached(QStringLiteral("2"));
    attached(QStringLiteral("3"));
    ASSERT_TRUE(m_zylAccount->hasAggregatedInfo());
    try {
        m_zylAccount->setAvatar(QByteArray("not a picture"));
        ADD_FAILURE() << "no error";
    } catch (CCheckException* error) {
        EXPECT_EQ(error->message(), QStringLiteral("Формат аватарки не распознан. Выбере аватрку заново"));
        // The error is thrown by pointer, so the catcher has to release it.
        error->Delete();
    }
    EXPECT_TRUE(first->calls.isEmpty());
    // The qualified call passes by any override and reads the picture held by the Zyl account
    // itself.
    EXPECT_TRUE(m_zylAccount->NKernel::CPerson::avatar().isNull());
}

// An account's unrelated change still shows its old picture, which must not
// replace the one just sent.
TEST_F(ZylAccountMembersTest, TheSentAvatarIsReplacedOnlyByANewPictureOfAnAccount)
{
    m_zylAccount->detachAccount(m_list.account);
    Ptr<CStatusScriptedAccount> const first = attached(QStringLiteral("2"));
    Ptr<CStatusScriptedAccount> const second = attached(QStringLiteral("3"));
    QString const old = QStringLiteral("0123456789abcdef0123456789abcdef");
    first->_setAvatar(old);
    // Both answers are held back, so the updates below arrive while the accounts have not yet
    // confirmed the upload. setAvatar() reports success all the same.
    first->answers.next = EScriptedAnswer::Hold;
    second->answers.next = EScriptedAnswer::Hold;

    EXPECT_TRUE(m_zylAccount->setAvatar(pngBytes(solidPicture(2, Qt::red)))->m_success);
    QString const sent = m_zylAccount->NKernel::CPerson::avatar();
    ASSERT_FALSE(sent.isNull());
    EXPECT_EQ(first->calls, QStringList { QStringLiteral("avatar") });
    EXPECT_EQ(second->calls, QStringList { QStringLiteral("avatar") });

    // The account still shows the hash it had before the upload, so this is no new picture and the
    // sent one stays.
    emit first->updateProperties();
    EXPECT_EQ(m_zylAccount->NKernel::CPerson::avatar(), sent);

    QString const stored = QStringLiteral("fedcba9876543210fedcba9876543210");
    // A hash other than the old one is a new picture, and the next update carries it over to the
    // Zyl account.
    first->_setAvatar(stored);
    emit first->updateProperties();
    EXPECT_EQ(m_zylAccount->NKernel::CPerson::avatar(), stored);
}

} // namespace
