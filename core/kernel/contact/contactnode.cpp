#include "contact/contactnode.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/reference/weak.h>

namespace NKernel {

struct CContactNode::Links
{
    Ptr<CAccount> account;
    QSet<Ptr<CZylContactGroup>> groups;
    weak_link<CZylContact> zylContact;
};

CContactNode::CContactNode(Ptr<CAccount> const& a_account)
    : CopyLogger(a_account.get())
    , m_links(new Links { a_account, {}, {} })
    , m_isAttachedToAccount(false)
{
    tags()->set_tag(L"object", L"contact");
    if (a_account)
        tags()->set_tag(L"account", a_account->uin().toStdWString());
}

CContactNode::~CContactNode() = default;

Ptr<CAccount> CContactNode::_account() const
{
    return m_links->account;
}

Ptr<CZylAccount> CContactNode::_zylAccount() const
{
    return m_links->account ? m_links->account->_zylAccount() : Ptr<CZylAccount>();
}

Ptr<CZylCore> CContactNode::_core() const
{
    return m_links->account ? m_links->account->_core() : Ptr<CZylCore>();
}

Ptr<CAccountManager> CContactNode::_accountManager() const
{
    return m_links->account ? m_links->account->_accountManager() : Ptr<CAccountManager>();
}

Ptr<CZylContact> CContactNode::_zylContact() const
{
    return *m_links->zylContact;
}

bool CContactNode::isAttachedToZylContact() const
{
    return bool(_zylContact());
}

bool CContactNode::isAttachedToAccount() const
{
    return m_isAttachedToAccount;
}

QSet<Ptr<CZylContactGroup>> CContactNode::allGroups() const
{
    ZYL_NOT_BUILT();
}

void CContactNode::addGroup(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CContactNode::removeGroup(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CContactNode::setGroups(QSet<Ptr<CZylContactGroup>> const&)
{
    ZYL_NOT_BUILT();
}

void CContactNode::addToIncoming()
{
    ZYL_NOT_BUILT();
}

void CContactNode::softRemove()
{
    ZYL_NOT_BUILT();
}

void CContactNode::onAttachedToAccount(CAccountNode*)
{
    ZYL_NOT_BUILT();
}

void CContactNode::onDetachedFromAccount(CAccountNode*)
{
    ZYL_NOT_BUILT();
}

void CContactNode::onAttachedToZylContact(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

void CContactNode::onDetachedFromZylContact(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
