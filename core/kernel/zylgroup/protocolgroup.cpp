#include "zylgroup/protocolgroup.h"

#include "account.h"
#include "notbuilt.h"
#include "zylcontactgroup.h"

namespace NKernel {

CProtocolGroup::CProtocolGroup() = default;

CProtocolGroup::~CProtocolGroup() = default;

QSet<Ptr<CAccount>> CProtocolGroup::allAccounts() const
{
    ZYL_NOT_BUILT();
}

bool CProtocolGroup::hasAnyProtocolInfo(Ptr<CAccount> const&) const
{
    ZYL_NOT_BUILT();
}

QSet<CGroupId> CProtocolGroup::protocolGroupIds(Ptr<CAccount> const&) const
{
    ZYL_NOT_BUILT();
}

QVariant CProtocolGroup::anyProtocolGroupId(Ptr<CAccount> const&) const
{
    ZYL_NOT_BUILT();
}

bool CProtocolGroup::hasProtocolInfo(Ptr<CAccount> const&, QVariant const&) const
{
    ZYL_NOT_BUILT();
}

QHash<QString, QVariant> CProtocolGroup::protocolInfo(Ptr<CAccount> const&, QVariant const&) const
{
    ZYL_NOT_BUILT();
}

void CProtocolGroup::addProtocolInfo(Ptr<CAccount> const&, QVariant const&, QHash<QString, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

void CProtocolGroup::updateProtocolInfo(Ptr<CAccount> const&, QVariant const&, QHash<QString, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

void CProtocolGroup::removeProtocolInfo(Ptr<CAccount> const&, QVariant const&)
{
    ZYL_NOT_BUILT();
}

void CProtocolGroup::moveProtocolInfo(Ptr<CAccount> const&, Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CProtocolGroup::removeAllProtocolInfo(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
