#include "zylgroup/zylgroupnode.h"

#include "accountmanager.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcore.h"
#include <weftline/reference/weak.h>

namespace NKernel {

struct CZylGroupNode::Links
{
    weak_set<CZylContact> zylContacts;
};

CZylGroupNode::CZylGroupNode(Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
    , m_links(new Links)
    , m_isAttachedToZylAccount(false)
{
}

CZylGroupNode::~CZylGroupNode() = default;

Ptr<CZylAccount> CZylGroupNode::_zylAccount() const
{
    return typedParent();
}

Ptr<CZylCore> CZylGroupNode::_core() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->_core() : Ptr<CZylCore>();
}

Ptr<CAccountManager> CZylGroupNode::_accountManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_accountManager() : Ptr<CAccountManager>();
}

bool CZylGroupNode::isAttachedToZylAccount() const
{
    return m_isAttachedToZylAccount;
}

void CZylGroupNode::signZylContactPropertiesChanged(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylGroupNode::unsignZylContactPropertiesChanged(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CZylContact>> CZylGroupNode::allZylContacts() const
{
    ZYL_NOT_BUILT();
}

void CZylGroupNode::attachedZylContact(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylGroupNode::detachedZylContact(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylGroupNode::onAttachedToZylAccount(Ptr<CZylAccountNode> const&)
{
    ZYL_NOT_BUILT();
}

void CZylGroupNode::onDetachedFromZylAccount(Ptr<CZylAccountNode> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
