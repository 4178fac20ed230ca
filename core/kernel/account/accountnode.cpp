#include "account/accountnode.h"

#include "accountmanager.h"
#include "contact.h"
#include "messagepool/messagepool.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"

#include <QHash>

namespace NKernel {

struct CAccountNode::Links
{
    CAccountCache cache;
    QHash<CContactId, Ptr<CContact>> contactsHash;
    weak_link<CZylCore> core;
    weak_link<CZylAccount> zylAccount;
    QHash<CGroupId, Ptr<CZylContactGroup>> groupsHash;
};

CAccountCache::CAccountCache() = default;

CAccountCache::~CAccountCache() = default;

CAccountNode::CAccountNode(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
    , CopyLogger(a_core.get())
    , m_links(new Links)
    , m_isAttached(false)
{
    m_links->core = a_core;
    m_links->zylAccount = a_zylAccount;
    tags()->set_tag(L"object", L"account");
}

CAccountNode::~CAccountNode() = default;

CAccountCache& CAccountNode::_cache()
{
    return m_links->cache;
}

Ptr<CZylCore> CAccountNode::_core() const
{
    return *m_links->core;
}

Ptr<CAccountManager> CAccountNode::_accountManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_accountManager() : Ptr<CAccountManager>();
}

Ptr<CMessagePool> CAccountNode::_messageManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_messagePool() : Ptr<CMessagePool>();
}

Ptr<CZylAccount> CAccountNode::_zylAccount() const
{
    return *m_links->zylAccount;
}

bool CAccountNode::isAttachedToZylAccount() const
{
    return m_isAttached;
}

void CAccountCache::addContact(Ptr<CContact> const&, CContactId const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CContact> CAccountCache::contact(CContactId const&)
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CContact>> CAccountCache::allContacts() const
{
    ZYL_NOT_BUILT();
}

void CAccountNode::init()
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CContact>> CAccountNode::_allContacts() const
{
    ZYL_NOT_BUILT();
}

Ptr<CContact> CAccountNode::contact(QString const&) const
{
    ZYL_NOT_BUILT();
}

void CAccountNode::attachContact(Ptr<CContact> const&, QString const&)
{
    ZYL_NOT_BUILT();
}

void CAccountNode::detachContact(Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

void CAccountNode::detachAllContacts()
{
    ZYL_NOT_BUILT();
}

void CAccountNode::attachGroup(Ptr<CZylContactGroup> const&, QVariant const&)
{
    ZYL_NOT_BUILT();
}

void CAccountNode::detachGroup(QVariant const&)
{
    ZYL_NOT_BUILT();
}

void CAccountNode::detachAllGroups()
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CAccountNode::group(QVariant const&) const
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CZylContactGroup>> CAccountNode::groups(QSet<CGroupId> const&) const
{
    ZYL_NOT_BUILT();
}

void CAccountNode::onAttachedToZylAccount(Ptr<CZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CAccountNode::onDetachedFromZylAccount(Ptr<CZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
