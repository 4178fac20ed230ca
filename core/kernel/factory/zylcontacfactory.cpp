#include "factory/zylcontacfactory.h"

#include "zylaccount.h"
#include "zylcontact.h"
#include <weftline/logger/log.h>
#include <zyl/kernel/iaccountmanager.h>

#include <QRandomGenerator>

namespace NKernel {

namespace {

// A random (version 4) uuid from the process's seeded generator: it needs
// to be unique, not unguessable, and the system's source that
// QUuid::createUuid reads on every call costs as much as the rest of a new
// Zyl contact, once per contact of a list that arrives.
QUuid randomUuid()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<char const*>(words), sizeof words);
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(bytes);
}

} // namespace

CZylContactFactory::CZylContactFactory(Ptr<IAccountManager> const& a_accountManager)
    : CSmartObjectEx<ISmartObject>(a_accountManager)
{
}

CZylContactFactory::~CZylContactFactory() = default;

Ptr<IZylContact> CZylContactFactory::create(Ptr<IZylAccount> const& a_zylAccount, QUuid const& a_uuid)
{
    return _create(check_cast<CZylAccount>(a_zylAccount), a_uuid);
}

Ptr<IZylContact> CZylContactFactory::create()
{
    // The null uuid makes _create draw a fresh one, so this call makes a new contact in the active
    // Zyl account.
    return create(accountManager()->activeZylAccount(), QUuid());
}

void CZylContactFactory::attache(Ptr<IZylContact> const& a_zylContact)
{
    _attache(check_cast<CZylContact>(a_zylContact));
}

Ptr<CZylContact> CZylContactFactory::_create(Ptr<CZylAccount> const& a_zylAccount, QUuid const& a_uuid)
{
    LOG_TRACE << L"Запрос зыл контакта из зыл аккаунта " << a_zylAccount->id().toStdWString() << L"c id "
              << a_uuid.toString().toStdWString();
    QUuid uuid = a_uuid;
    if (!uuid.isNull()) {
        if (Ptr<CZylContact> const existing = a_zylAccount->_zylContactById(uuid.toString()))
            return existing;
    } else {
        do
            uuid = randomUuid();
        while (a_zylAccount->_zylContactById(uuid.toString()));
        LOG_TRACE << L"Найден не занятй uuid для zyl contact " << uuid.toString().toStdWString();
    }
    Ptr<CZylContact> const zylContact = _new_ptr(new CZylContact(a_zylAccount, uuid));
    zylContact->init();
    return zylContact;
}

void CZylContactFactory::_attache(Ptr<CZylContact> const& a_zylContact)
{
    a_zylContact->_zylAccount()->attachZylContact(a_zylContact);
}

} // namespace NKernel
