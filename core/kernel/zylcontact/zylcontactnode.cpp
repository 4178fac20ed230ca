#include "zylcontact/zylcontactnode.h"

#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"

namespace NKernel {

struct CZylContactNode::Links
{
    QSet<Ptr<CZylContactGroup>> groups;
    QSet<Ptr<CContact>> contacts;
};

CZylContactNode::CZylContactNode(Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
    , CopyLogger(a_zylAccount.get())
    , m_links(new Links)
    , m_isAttachedToZylAccount(false)
{
    tags()->set_tag(L"object", L"zyl contact");
}

CZylContactNode::~CZylContactNode() = default;

Ptr<CZylAccount> CZylContactNode::_zylAccount() const
{
    return typedParent();
}

Ptr<CZylCore> CZylContactNode::_core() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->_core() : Ptr<CZylCore>();
}

Ptr<CAccountManager> CZylContactNode::_accountManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_accountManager() : Ptr<CAccountManager>();
}

bool CZylContactNode::isAttachedToZylAccount() const
{
    return m_isAttachedToZylAccount;
}

void CZylContactNode::signZylGroupUpdateProperties(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::unsignZylGroupUpdateProperties(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::signContactUpdateProperties(Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::unsignContactUpdateProperties(Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CZylContactGroup>> CZylContactNode::allGroups() const
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CContact>> CZylContactNode::allContacts() const
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::forAllGroups(std::function<void(Ptr<CZylContactGroup>)> const&) const
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::forAllContacts(std::function<void(Ptr<CContact>)> const&) const
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::attachContact(Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::detachContact(Ptr<CContact> const&, bool)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::updateGroups()
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::attachedZylGroup(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::detachedZylGroup(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::onAttachedToZylAccount(Ptr<CZylAccountNode> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactNode::onDetachedFromZylAccount(Ptr<CZylAccountNode> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
