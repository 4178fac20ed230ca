#include "zylcontactgroup.h"

#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcore.h"

namespace NKernel {

CZylContactGroup::CZylContactGroup(Ptr<CZylAccount> const& a_zylAccount, QString const& a_caption)
    : CZylGroupNode(a_zylAccount)
    , m_caption(a_caption)
{
}

CZylContactGroup::~CZylContactGroup() = default;

Ptr<IZylCore> CZylContactGroup::core()
{
    return _core();
}

Ptr<IZylCore const> CZylContactGroup::core() const
{
    return _core();
}

void CZylContactGroup::init()
{
    ZYL_NOT_BUILT();
}

bool CZylContactGroup::isInContactList() const
{
    ZYL_NOT_BUILT();
}

bool CZylContactGroup::isInZylAccount() const
{
    ZYL_NOT_BUILT();
}

QString CZylContactGroup::id() const
{
    ZYL_NOT_BUILT();
}

QString CZylContactGroup::caption() const
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylContactGroup::setCaption(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylContactGroup::remove()
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<IZylContact>> CZylContactGroup::zylContactsIterator()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IZylContact>> CZylContactGroup::zylContactsIterator() const
{
    ZYL_NOT_BUILT();
}

Ptr<IZylAccount> CZylContactGroup::zylAccount()
{
    ZYL_NOT_BUILT();
}

Ptr<IZylAccount> CZylContactGroup::zylAccount() const
{
    ZYL_NOT_BUILT();
}

int CZylContactGroup::zylContactsCount() const
{
    ZYL_NOT_BUILT();
}

int CZylContactGroup::onlineZylContactsCount() const
{
    ZYL_NOT_BUILT();
}

bool CZylContactGroup::isTemporary()
{
    ZYL_NOT_BUILT();
}

bool CZylContactGroup::isIncoming()
{
    ZYL_NOT_BUILT();
}

bool CZylContactGroup::isDefault()
{
    ZYL_NOT_BUILT();
}

bool CZylContactGroup::isIgnored()
{
    ZYL_NOT_BUILT();
}

bool CZylContactGroup::isUserGroup() const
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
