#include "zylaccount/zylaccountnode.h"

#include "account.h"
#include "accountmanager.h"
#include "avatarsrepository.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"

namespace NKernel {

struct CZylAccountNode::Links
{
    explicit Links(CZylAccountNode* a_node)
        : avatars(std::make_shared<CAvatarsRepository>(a_node))
    {
    }

    QSet<Ptr<CAccount>> accounts;
    QSet<Ptr<CZylContact>> zylContacts;
    CActionManager actionManager;
    QSet<Ptr<CZylContactGroup>> groups;
    QSet<Ptr<CZylContactGroup>> groupsWithInternal;
    Ptr<CZylContactGroup> incomingGroup;
    Ptr<CZylContactGroup> ignoredGroup;
    Ptr<CZylContactGroup> invisibleGroup;
    Ptr<CZylContactGroup> nullGroup;
    weak_map<QString, CAccount> accountsById;
    weak_map<QString, CZylContactGroup> groupsById;
    weak_map<QString, CZylContact> zylContactsById;
    weak_map<QString, CContact> contactsById;
    CZylAccountCache cache;
    std::shared_ptr<CAvatarsRepository> avatars;
};

CZylAccountCache::CZylAccountCache() = default;

CZylAccountCache::~CZylAccountCache() = default;

CZylAccountNode::CZylAccountNode(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
    , m_links(new Links(this))
{
    tags()->set_tag(L"object", L"zyl account");
}

CZylAccountNode::~CZylAccountNode() = default;

Ptr<CAccountManager> CZylAccountNode::_accountManager() const
{
    return typedParent();
}

Ptr<CZylCore> CZylAccountNode::_core() const
{
    Ptr<CAccountManager> const manager = _accountManager();
    return manager ? manager->_core() : Ptr<CZylCore>();
}

CZylAccountCache* CZylAccountNode::_cache() const
{
    return &m_links->cache;
}

std::shared_ptr<CAvatarsRepository> CZylAccountNode::_avatars() const
{
    return m_links->avatars;
}

CActionManager* CZylAccountNode::_actionManager()
{
    return &m_links->actionManager;
}

void CZylAccountCache::addAccount(Ptr<CAccount> const&, AccountBuddy const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountCache::addTemplateAccount(Ptr<CAccount> const&, Protocol const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountCache::addZylContact(Ptr<CZylContact> const&, QUuid const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CAccount> CZylAccountCache::getAccount(AccountBuddy const&) const
{
    ZYL_NOT_BUILT();
}

Ptr<CAccount> CZylAccountCache::getTemplateAccount(Protocol const&) const
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContact> CZylAccountCache::getZylContact(QUuid const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::init()
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::signAccountProperiesChanged(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::unsignAccountProperiesChanged(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::signGroupProperiesChanged(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::unsignGroupProperiesChanged(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::signZylContactProperiesChanged(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::unsignZylContactProperiesChanged(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CZylAccountNode::_incomingGroup() const
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CZylAccountNode::_nullGroup() const
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CZylAccountNode::_invisibleGroup() const
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CZylAccountNode::_ignoredGroup() const
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::attachAccount(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::detachAccount(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::attachZylContact(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::detachZylContact(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::attachGroup(Ptr<CZylContactGroup> const&, bool)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::detachGroup(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::_cacheAccountById(QString const&, Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::_cacheContactById(QString const&, Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::_cacheZylContactById(QString const&, Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::_cacheGroupById(QString const&, Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CAccount> CZylAccountNode::_accountById(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CContact> CZylAccountNode::_contactById(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContact> CZylAccountNode::_zylContactById(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CZylAccountNode::_groupById(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CAccount> CZylAccountNode::_account(QString const&) const
{
    ZYL_NOT_BUILT();
}

Ptr<CAccount> CZylAccountNode::_account(AccountUin const&, Network const&) const
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContact> CZylAccountNode::_zylContact(QUuid const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CZylAccountNode::_group(QString const&, Qt::CaseSensitivity) const
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CAccount>> CZylAccountNode::allAccounts() const
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CZylContact>> CZylAccountNode::allZylContacts() const
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CZylContactGroup>> CZylAccountNode::allZylGroups() const
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CZylContactGroup>> CZylAccountNode::allZylGroupsWithInternal() const
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::forAllAccounts(std::function<void(Ptr<CAccount>)> const&) const
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::forAllGroups(std::function<void(Ptr<CZylContactGroup>)> const&) const
{
    ZYL_NOT_BUILT();
}

void CZylAccountNode::forAllZylContacts(std::function<void(Ptr<CZylContact>)> const&) const
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
