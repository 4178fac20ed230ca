/*
 * Finds or makes contact-list groups, keyed by caption within one Zyl account. The public methods
 * narrow interface pointers and pass them to the underscore methods. _create does not call
 * attachGroup itself; that is left to _attache.
 */
#include "factory/zylcontactgroupfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/logger/log.h>

namespace NKernel {

CZylContactGroupFactory::CZylContactGroupFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
}

CZylContactGroupFactory::~CZylContactGroupFactory() = default;

Ptr<IZylContactGroup> CZylContactGroupFactory::create(
    QString const& a_caption, Ptr<IZylAccount> const& a_zylAccount, QString const& a_id)
{
    return _create(a_caption, check_cast<CZylAccount>(a_zylAccount), a_id);
}

Ptr<IZylContactGroup> CZylContactGroupFactory::create(QString const& a_caption)
{
    // The empty id passes the assertion in _create, so the caption alone decides which group is
    // returned.
    return _create(a_caption, check_cast<CZylAccount>(accountManager()->activeZylAccount()), QString());
}

void CZylContactGroupFactory::attache(Ptr<IZylContactGroup> const& a_group)
{
    _attache(check_cast<CZylContactGroup>(a_group));
}

Ptr<CZylContactGroup> CZylContactGroupFactory::_create(
    QString const& a_caption, Ptr<CZylAccount> const& a_zylAccount, QString const& a_id)
{
    LOG_INFO << L"Запрос группы с заголовком " << a_caption.toStdWString() << L" в зыл аккаунте "
             << a_zylAccount->id().toStdWString();
    // The id is only checked and never reaches the group: for the caption "Work" both "" and
    // "Work" pass, while "work" fails.
    ZYL_ASSERT(a_id.isEmpty() || a_id == a_caption);
    // Case counts, so "Work" and "work" are two groups. A match is returned as it is, without
    // another init.
    if (Ptr<CZylContactGroup> const group = a_zylAccount->_group(a_caption, Qt::CaseSensitive))
        return group;
    Ptr<CZylContactGroup> const group = _new_ptr(new CZylContactGroup(a_zylAccount, a_caption));
    group->init();
    return group;
}

void CZylContactGroupFactory::_attache(Ptr<CZylContactGroup> const& a_group)
{
    LOG_INFO << L"Присоединить группу " << a_group->id().toStdWString() << L" к её зыл аккаунту";
    // The Zyl account is taken from the group's parent, so that parent must be a CZylAccount.
    check_cast<CZylAccount>(a_group->parent())->attachGroup(a_group, false);
}

} // namespace NKernel
