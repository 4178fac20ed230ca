#include "factory/contactfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"

namespace NKernel {

CContactFactory::CContactFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
}

CContactFactory::~CContactFactory() = default;

Ptr<IContact> CContactFactory::create(QString const&, Ptr<IAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CContactFactory::attache(Ptr<IContact> const&, Ptr<IZylContact> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CContact> CContactFactory::_create(Uin const& a_uin, Ptr<CAccount> const& a_account)
{
    ZYL_ASSERT(a_account);
    ZYL_ASSERT(!a_uin.isEmpty());
    CContactId const id(a_uin.text());
    if (Ptr<CContact> const cached = a_account->_cache().contact(id))
        return cached;
    Ptr<CContact> const contact = _new_ptr(new CContact(a_account, a_uin));
    contact->init();
    a_account->_cache().addContact(contact, id);
    return contact;
}

Ptr<CContact> CContactFactory::_create(Uin const&, Network const&, Ptr<CZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CContactFactory::_attache(Ptr<CContact> const& a_contact, Ptr<CZylContact> const& a_zylContact)
{
    if (Ptr<CZylContact> const previous = a_contact->_zylContact())
        previous->detachContact(a_contact, true);
    a_zylContact->attachContact(a_contact);
}

} // namespace NKernel
