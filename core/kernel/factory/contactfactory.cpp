/*
 * Gives out protocol contacts through the cache of their account, making and caching one on the
 * first request for a uin. A contact asked for by network instead of account goes into a template
 * account, which the account factory finds or makes first. Attaching moves a contact between
 * merged contacts.
 */
#include "factory/contactfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/accountfactory.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include <weftline/logger/log.h>
#include <zyl/plugin/ipluginmanager.h>

namespace NKernel {

CContactFactory::CContactFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
    LOG_DEBUG << L"Контруирование фабрики контактов";
}

CContactFactory::~CContactFactory()
{
    LOG_DEBUG << L"Разрушение фабрики контактов";
}

void CContactFactory::init()
{
    LOG_TRACE << L"Инициализация фабрики контактов";
}

Ptr<IContact> CContactFactory::create(QString const& a_uin, Ptr<IAccount> const& a_account)
{
    Ptr<CAccount> const account = check_cast<CAccount>(a_account);
    // Normalized before the lookup, so that different spellings of one uin reach the same cache
    // entry. Callers of _create have to pass the uin in that form themselves.
    return _create(account->normalizeUin(a_uin), account);
}

void CContactFactory::attache(Ptr<IContact> const& a_contact, Ptr<IZylContact> const& a_zylContact)
{
    _attache(check_cast<CContact>(a_contact), check_cast<CZylContact>(a_zylContact));
}

Ptr<CContact> CContactFactory::_create(Uin const& a_uin, Ptr<CAccount> const& a_account)
{
    ZYL_ASSERT(a_account);
    ZYL_ASSERT(!a_uin.isEmpty());
    LOG_DEBUG << L"Запрос контакт по uin " << a_uin << L" из аккаунта " << a_account->id().toStdWString();
    LOG_TRACE << L"Пробуем найти контакт в кэше аккаунта";
    CContactId const id(a_uin.text());
    if (Ptr<CContact> const cached = a_account->_cache().contact(id))
        return cached;
    LOG_TRACE << L"Необходимо создать новый контакт";
    LOG_TRACE << L"Создадим объект контакт и инициализиурем его";
    Ptr<CContact> const contact = _new_ptr(new CContact(a_account, a_uin));
    contact->init();
    LOG_TRACE << L"Теперь кэшируем его";
    // Cached after init, so a contact whose init throws is not kept, and under the same id that
    // the lookup used.
    a_account->_cache().addContact(contact, id);
    return contact;
}

Ptr<CContact> CContactFactory::_create(Uin const& a_uin, Network const& a_network, Ptr<CZylAccount> const& a_zylAccount)
{
    LOG_DEBUG << L"Запрос контакт " << a_uin << L" " << a_network << L" в "
              << (a_zylAccount ? a_zylAccount->id().toStdWString() : std::wstring());
    LOG_TRACE << L"Нужно найти временый аккаунте";
    // The uin and network decide the protocol, and the protocol decides which template account
    // takes the contact.
    Protocol const protocol = core()->pluginManager()->defaultProtocol(a_uin.text(), a_network);
    Ptr<CAccount> const templateAccount
        = check_cast<CAccountManager>(accountManager())->_accountFactory()->_create(protocol, a_network, a_zylAccount);
    return _create(a_uin, templateAccount);
}

void CContactFactory::_attache(Ptr<CContact> const& a_contact, Ptr<CZylContact> const& a_zylContact)
{
    // Detached first, so that the contact does not belong to two merged contacts at once. Giving
    // its present merged contact again detaches and reattaches it.
    if (Ptr<CZylContact> const previous = a_contact->_zylContact())
        previous->detachContact(a_contact, true);
    a_zylContact->attachContact(a_contact);
}

} // namespace NKernel
