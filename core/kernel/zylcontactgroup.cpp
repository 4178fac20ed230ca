#include "zylcontactgroup.h"

#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcore.h"
#include <weftline/reference/iterator_impl.h>

namespace NKernel {

CZylContactGroup::CZylContactGroup(Ptr<CZylAccount> const& a_zylAccount, QString const& a_caption)
    : CZylGroupNode(a_zylAccount)
    , m_caption(a_caption)
{
    // A change of a group is a change of its Zyl account's contact list.
    ZYL_ASSERT(QObject::connect(
        this, &CZylContactGroup::updateProperties, a_zylAccount.get(), &CZylAccount::contactListDataChanged));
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
    ZYL_ASSERT(!isAttachedToZylAccount());
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheGroupById(id(), _this_ptr(this));
}

bool CZylContactGroup::isInContactList() const
{
    return isAttachedToZylAccount();
}

bool CZylContactGroup::isInZylAccount() const
{
    return isAttachedToZylAccount();
}

QString CZylContactGroup::id() const
{
    return caption();
}

QString CZylContactGroup::caption() const
{
    return m_caption;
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
    return makeIterator<IZylContact>(allZylContacts());
}

Ptr<IConstIterator<IZylContact>> CZylContactGroup::zylContactsIterator() const
{
    return makeConstIterator<IZylContact>(allZylContacts());
}

Ptr<IZylAccount> CZylContactGroup::zylAccount()
{
    return _zylAccount();
}

Ptr<IZylAccount> CZylContactGroup::zylAccount() const
{
    return _zylAccount();
}

int CZylContactGroup::zylContactsCount() const
{
    return allZylContacts().size();
}

int CZylContactGroup::onlineZylContactsCount() const
{
    int online = 0;
    for (Ptr<IConstIterator<IZylContact>> it = zylContactsIterator(); it->isValid(); it->next()) {
        if (it->value()->status().value() > ContactStatus::Offline)
            ++online;
    }
    return online;
}

bool CZylContactGroup::isTemporary()
{
    return false;
}

bool CZylContactGroup::isIncoming()
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount && zylAccount->_incomingGroup().get() == this;
}

bool CZylContactGroup::isDefault()
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount && zylAccount->defaultGroup().get() == static_cast<IZylContactGroup const*>(this);
}

bool CZylContactGroup::isIgnored()
{
    return false;
}

bool CZylContactGroup::isUserGroup() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return !zylAccount || (zylAccount->_incomingGroup().get() != this && zylAccount->_nullGroup().get() != this);
}

} // namespace NKernel
