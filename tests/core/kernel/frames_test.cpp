/*
 * Checks kernel objects as their constructors leave them, before any init() has run. A
 * compile-time check first proves that the listed classes can be made at all. The fixture then
 * builds a chain from the core down to a contact, a Zyl contact and a group, each object receiving
 * its owner. The tests follow the links back up, read the ids, and drop an owner to see the links
 * to it turn null.
 */
#include "account.h"
#include "accountmanager.h"
#include "actionmanager.h"
#include "avatarsrepository.h"
#include "contact.h"
#include "factory/accountfactory.h"
#include "factory/contactfactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "request.h"
#include "searchresults.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// The classes the kernel makes: each overrides every operation of its
// interfaces, so none is left abstract.
template <class... Classes> constexpr bool noneAbstract = (!std::is_abstract_v<Classes> && ...);
// One pure virtual method left in a listed class makes the whole fold false and stops the build
// here.
static_assert(noneAbstract<NKernel::CZylCore, NKernel::CAccountManager, NKernel::CZylAccount, NKernel::CAccount,
    NKernel::CContact, NKernel::CZylContact, NKernel::CZylContactGroup, NKernel::CSearchResults,
    NKernel::CAccountFactory, NKernel::CContactFactory, NKernel::CZylAccountFactory, NKernel::CZylContactFactory,
    NKernel::CZylContactGroupFactory, NKernel::CMessage, NKernel::CRequest, NKernel::CAuthorizeRequest,
    NKernel::CFilesRequest>);

// A core, its manager, a Zyl account with one protocol account and one of
// its contacts, a Zyl contact and a group, made with their constructors
// alone.
class KernelFramesTest : public testing::Test
{
protected:
    ~KernelFramesTest() override
    {
        // Released from the leaves up: each object goes before those its constructor was given.
        m_group = nullptr;
        m_zylContact = nullptr;
        m_contact = nullptr;
        m_account = nullptr;
        m_zylAccount = nullptr;
        m_manager = nullptr;
        m_core = nullptr;
        // The test runs no event loop, so deletions posted with deleteLater are carried out here,
        // before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are initialised in the order declared and each initialiser uses those above it, so
    // this order must be kept.
    Ptr<NKernel::CZylCore> m_core = _new_ptr(new NKernel::CZylCore(Ptr<IZylApplication>()));
    Ptr<NKernel::CAccountManager> m_manager = _new_ptr(new NKernel::CAccountManager(m_core));
    Ptr<NKernel::CZylAccount> m_zylAccount = _new_ptr(new NKernel::CZylAccount(m_manager, QStringLiteral("main")));
    Ptr<NKernel::CAccount> m_account = _new_ptr(new NKernel::CAccount(m_core, m_zylAccount,
        AccountUin(QStringLiteral("34")), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
    Ptr<NKernel::CContact> m_contact = _new_ptr(new NKernel::CContact(m_account, Uin(QStringLiteral("12"))));
    Ptr<NKernel::CZylContact> m_zylContact = _new_ptr(new NKernel::CZylContact(m_zylAccount, QUuid::createUuid()));
    Ptr<NKernel::CZylContactGroup> m_group
        = _new_ptr(new NKernel::CZylContactGroup(m_zylAccount, QStringLiteral("Friends")));
};

TEST_F(KernelFramesTest, LinksReachTheOwners)
{
    EXPECT_EQ(m_zylAccount->_accountManager(), m_manager);
    EXPECT_EQ(m_zylAccount->_core(), m_core);
    EXPECT_EQ(m_account->_zylAccount(), m_zylAccount);
    EXPECT_EQ(m_account->_core(), m_core);
    EXPECT_EQ(m_contact->_account(), m_account);
    EXPECT_EQ(m_contact->_zylAccount(), m_zylAccount);
    EXPECT_EQ(m_zylContact->_zylAccount(), m_zylAccount);
    EXPECT_EQ(m_group->_zylAccount(), m_zylAccount);
    EXPECT_EQ(m_group->core(), m_core);
    // The constructor is given no Zyl contact, so this link starts empty.
    EXPECT_FALSE(m_contact->_zylContact());
    EXPECT_TRUE(m_zylAccount->_avatars());
}

TEST_F(KernelFramesTest, IdsComeFromTheConstructors)
{
    EXPECT_EQ(m_zylAccount->id(), QStringLiteral("main"));
    EXPECT_EQ(m_contact->id(), QStringLiteral("fake://12#34"));
    EXPECT_EQ(m_contact->uin(), QStringLiteral("12"));
    EXPECT_FALSE(m_account->isTemplate());
    // A template account is made without a uin or a core, yet must report the core of its Zyl
    // account.
    Ptr<NKernel::CAccount> const templateAccount = _new_ptr(
        new NKernel::CAccount(m_zylAccount, Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
    EXPECT_TRUE(templateAccount->isTemplate());
    EXPECT_EQ(templateAccount->_core(), m_core);
}

TEST_F(KernelFramesTest, LinksOfAGoneOwnerAreNull)
{
    m_contact = nullptr;
    m_account = nullptr;
    m_zylContact = nullptr;
    // This local reference keeps the group alive after m_group is cleared, so that its links can
    // still be asked.
    Ptr<NKernel::CZylContactGroup> const group = m_group;
    m_zylAccount = nullptr;
    m_group = nullptr;
    EXPECT_FALSE(group->_zylAccount());
    // Null although m_core still holds the core: the group loses its way to the core together with
    // the Zyl account.
    EXPECT_FALSE(group->core());
}

} // namespace
