#include "contact/protocolcontact.h"

#include "account.h"
#include "notbuilt.h"
#include "zylcontact.h"

namespace NKernel {

CProtocolContact::CProtocolContact(Ptr<CAccount> const& a_account, Uin const& a_uin)
    : CContactNode(a_account)
    , m_uin(a_uin)
{
    CContactNode::tags()->set_tag(L"uin", a_uin.text().toStdWString());
}

CProtocolContact::~CProtocolContact() = default;

QString CProtocolContact::_uin() const
{
    return m_uin.text();
}

Network CProtocolContact::_network() const
{
    ZYL_NOT_BUILT();
}

Protocol CProtocolContact::_protocol() const
{
    ZYL_NOT_BUILT();
}

QSet<CGroupId> CProtocolContact::groupIds() const
{
    ZYL_NOT_BUILT();
}

void CProtocolContact::addGroupId(CGroupId const&)
{
    ZYL_NOT_BUILT();
}

void CProtocolContact::removeGroupId(CGroupId const&)
{
    ZYL_NOT_BUILT();
}

void CProtocolContact::clearGroupIds()
{
    ZYL_NOT_BUILT();
}

void CProtocolContact::syncGroupIds()
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
