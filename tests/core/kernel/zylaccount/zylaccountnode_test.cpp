/*
 * Checks what a zyl account holds right after the test world has built it, and how its groups,
 * signals and id cache behave from then on. Ordinary groups come from the manager's group factory
 * in two steps, creation and attachment, and the account sees them through its lookups only after
 * the second. The three special groups exist from init and stay out of those lookups. Each test
 * gets a world of its own, so none depends on groups left by another.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "support/assertion.h"
#include "zylcontactgroup.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Equal captions collapse into one entry, so this comparison alone can't show a duplicate group; a
// check of the size does that.
QSet<QString> captionsOf(QSet<Ptr<NKernel::CZylContactGroup>> const& a_groups)
{
    QSet<QString> captions;
    for (Ptr<NKernel::CZylContactGroup> const& group : a_groups)
        captions.insert(group->caption());
    return captions;
}

class ZylAccountNodeTest : public testing::Test
{
protected:
    // Creation alone leaves the group outside the account, so both steps are needed here. For a
    // caption that is already attached the factory returns the existing group.
    Ptr<NKernel::CZylContactGroup> newGroup(QString const& a_caption)
    {
        Ptr<NKernel::CZylContactGroup> const group
            = m_world.core->_accountManager()->_groupFactory()->_create(a_caption, m_zylAccount, QString());
        m_world.core->_accountManager()->_groupFactory()->_attache(group);
        return group;
    }

    KernelWorld m_world;
    // Taken from m_world, which therefore has to be declared first.
    Ptr<NKernel::CZylAccount> m_zylAccount = m_world.zylAccount;
};

TEST_F(ZylAccountNodeTest, InitMakesTheThreeSpecialGroupsAndNoOrdinaryOne)
{
    EXPECT_TRUE(m_zylAccount->isInited());
    EXPECT_EQ(captionsOf(m_zylAccount->allZylGroupsWithInternal()),
        (QSet<QString> {
            QStringLiteral("Входящие"), QStringLiteral("Контакты без группы"), QStringLiteral("INVISIBLE") }));
    // The special groups show up only in the set with internal ones. A lookup by their exact
    // caption or id finds nothing, and there is no default group until an ordinary one is
    // attached.
    EXPECT_TRUE(m_zylAccount->allZylGroups().isEmpty());
    EXPECT_FALSE(m_zylAccount->_group(QStringLiteral("INVISIBLE"), Qt::CaseSensitive));
    EXPECT_FALSE(m_zylAccount->groupById(QStringLiteral("INVISIBLE")));
    EXPECT_FALSE(m_zylAccount->_ignoredGroup());
    EXPECT_FALSE(m_zylAccount->defaultGroup());
    EXPECT_EQ(m_zylAccount->incomGroup()->caption(), QStringLiteral("Входящие"));
    EXPECT_EQ(m_zylAccount->nullGroup()->caption(), QStringLiteral("Контакты без группы"));
    EXPECT_EQ(m_zylAccount->_invisibleGroup()->caption(), QStringLiteral("INVISIBLE"));
}

TEST_F(ZylAccountNodeTest, InitRunsOnceAndJoinsTheManager)
{
    EXPECT_EQ(m_world.core->_accountManager()->findZylAccountById(QStringLiteral("main")), m_zylAccount);
    // The world has already run init, so a second run must stop at the assertion. The size
    // afterwards shows that no special group was added twice.
    EXPECT_NE(failedAssertion([&] { m_zylAccount->init(); }).find("\"!m_inited\""), std::string::npos);
    EXPECT_EQ(m_zylAccount->allZylGroupsWithInternal().size(), 3);
}

TEST_F(ZylAccountNodeTest, OrdinaryGroupsAreFoundByCaptionTheSpecialOnesNever)
{
    // Differs from the special group's caption only in case: the lookup that ignores case must
    // return this group, and the exact one nothing.
    Ptr<NKernel::CZylContactGroup> const invisible = newGroup(QStringLiteral("invisible"));
    EXPECT_EQ(m_zylAccount->_group(QStringLiteral("INVISIBLE"), Qt::CaseInsensitive), invisible);
    EXPECT_FALSE(m_zylAccount->_group(QStringLiteral("INVISIBLE"), Qt::CaseSensitive));
    EXPECT_EQ(m_zylAccount->defaultGroup(), invisible);
    // Creating a caption that is already attached hands back the same object instead of a second
    // group.
    EXPECT_EQ(
        m_world.core->_accountManager()->_groupFactory()->_create(QStringLiteral("invisible"), m_zylAccount, QString()),
        invisible);
}

TEST_F(ZylAccountNodeTest, AttachingAnnouncesTheLinkBeforeTheChildren)
{
    QStringList order;
    // Both handlers write to one list, because two separate spies would count the signals without
    // showing their order.
    QObject::connect(
        m_zylAccount.get(), &NKernel::CZylAccount::contactListLinkChanged, [&] { order << QStringLiteral("link"); });
    QObject::connect(
        m_zylAccount.get(), &NKernel::CZylAccount::updateChildren, [&] { order << QStringLiteral("children"); });
    Ptr<NKernel::CZylContactGroup> const group = newGroup(QStringLiteral("Friends"));
    m_zylAccount->detachGroup(group);
    EXPECT_EQ(order,
        (QStringList {
            QStringLiteral("link"), QStringLiteral("children"), QStringLiteral("link"), QStringLiteral("children") }));
    EXPECT_FALSE(group->isInZylAccount());
    EXPECT_TRUE(m_zylAccount->allZylGroups().isEmpty());
}

TEST_F(ZylAccountNodeTest, IdCachesKeepTheFirstLiveObject)
{
    // Not const, so that the test can let go of it later while second stays alive.
    Ptr<NKernel::CAccount> first = m_world.account(QStringLiteral("1"));
    Ptr<NKernel::CAccount> const second = m_world.account(QStringLiteral("2"));
    m_zylAccount->_cacheAccountById(QStringLiteral("id"), first);
    m_zylAccount->_cacheAccountById(QStringLiteral("id"), second);
    EXPECT_EQ(m_zylAccount->_accountById(QStringLiteral("id")), first);

    // The cache doesn't keep the account alive. No event loop runs here, so the deferred deletion
    // is carried out by hand. The lookup then gives null and not second, whose entry was turned
    // away earlier.
    first = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_zylAccount->_accountById(QStringLiteral("id")));
}

TEST_F(ZylAccountNodeTest, OperationsOfAnUninitialisedNodeFail)
{
    // Constructed directly and never passed to init, which is the state the assertion guards
    // against.
    Ptr<NKernel::CZylAccount> const fresh
        = _new_ptr(new NKernel::CZylAccount(m_world.core->_accountManager(), QStringLiteral("fresh")));
    EXPECT_NE(failedAssertion([&] { fresh->attachAccount(m_world.account(QStringLiteral("1"))); }).find("isInited()"),
        std::string::npos);
}

} // namespace
