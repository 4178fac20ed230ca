/*
 * Hands out protocol accounts from the cache of their Zyl account and makes one only when the
 * cache has none, so repeated requests for an address give the same object. The public calls cast
 * the interfaces to kernel classes and pass on to the underscored methods. Making an account runs
 * in a fixed order: check the arguments, look in the cache, construct, init, then cache. Attaching
 * is a separate step, which hands an account not yet in the contact list to its Zyl account.
 */
#include "factory/accountfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "zylaccount.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QCoreApplication>

namespace NKernel {

namespace {

[[noreturn]] void throwCheck(char const* a_message)
{
    throw new CCheckException(QCoreApplication::translate("_CSmartObjectEx", a_message));
}

} // namespace

CAccountFactory::CAccountFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
    LOG_TRACE << L"Конструктор фабрики аккаунтов";
}

CAccountFactory::~CAccountFactory()
{
    LOG_TRACE << L"Деструктор фабрики аккаунтов";
}

Ptr<IAccount> CAccountFactory::create(
    AccountUin const& a_uin, Protocol const& a_protocol, Network const& a_network, Ptr<IZylAccount> const& a_zylAccount)
{
    // A null Zyl account is passed on as null and meets the assertion in _create.
    return _create(a_uin, a_protocol, a_network, a_zylAccount ? check_cast<CZylAccount>(a_zylAccount) : nullptr);
}

void CAccountFactory::attach(Ptr<IAccount> const& a_account)
{
    // The target is the Zyl account the account already has; with none, the first assertion in
    // _attach fails.
    Ptr<CAccount> const account = check_cast<CAccount>(a_account);
    _attach(account, account->_zylAccount());
}

void CAccountFactory::attach(Ptr<IAccount> const& a_account, Ptr<IZylAccount> const& a_zylAccount)
{
    _attach(check_cast<CAccount>(a_account), check_cast<CZylAccount>(a_zylAccount));
}

IProtocol* CAccountFactory::protocolOf(Protocol const& a_protocol)
{
    // An unknown signature gives null, which callers accept. A protocol that is found must have
    // its plug-in, because _create calls through plugin() unchecked.
    IProtocol* const protocol = core()->pluginManager()->protocolBySign(a_protocol.text());
    IProtocolPlugin* const protocolPlugin = protocol ? protocol->plugin() : nullptr;
    ZYL_ASSERT(!protocol || (protocol && protocolPlugin));
    return protocol;
}

Ptr<CAccount> CAccountFactory::_create(
    AccountUin const& a_uin, Protocol const& a_protocol, Network const& a_network, Ptr<CZylAccount> const& a_zylAccount)
{
    LOG_DEBUG << L"Запрос аккаунта " << a_uin << L" " << a_protocol << L" " << a_network << L" "
              << (a_zylAccount ? a_zylAccount->id().toStdWString() : std::wstring());
    ZYL_ASSERT(!a_network.isEmpty());
    if (a_uin.isEmpty())
        throwCheck("Не указан uin при создании учетной записи");
    if (a_protocol.isEmpty())
        throwCheck("Не указан протокол при создании учетной записи");
    // Every account belongs to a Zyl account: without one it has no cache.
    ZYL_ASSERT(a_zylAccount);

    IProtocol* const protocol = protocolOf(a_protocol);
    // When the protocol is not loaded, the network and uin checks are skipped and the account is
    // still made, with a null protocol given to init.
    if (protocol) {
        IProtocolPlugin* const plugin = protocol->plugin();
        if (plugin->network() != a_network)
            throwCheck("При создании указан network, которые не соответсвует network'у протокола");
        // Accepting the uin is not enough: the plug-in must also list this very protocol among
        // those it has for that uin.
        if (!plugin->isSupportedUin(a_uin.text()) || !plugin->protocolsFor(a_uin.text()).contains(protocol)) {
            LOG_WARN << L"Протокол с сигнатурой " << a_protocol << L" не поддерживает аккаунты с uin " << a_uin;
            throw CCheckException(QCoreApplication::translate(
                "_CSmartObjectEx", "Указаный uin не может использоваться с данным протоколом"));
        }
    }

    // The key is uin and network, without the protocol, so a request for the same pair under
    // another protocol of that network gets the account made first.
    if (Ptr<CAccount> const cached = a_zylAccount->_cache()->getAccount(AccountBuddy { a_uin, a_network.text() }))
        return cached;
    LOG_TRACE << L"Аккаунт создан впервые. Надо его инициализировать и закэшировать";
    Ptr<CAccount> const account = _new_ptr(new CAccount(_core(), a_zylAccount, a_uin, a_protocol, a_network));
    account->init(protocol);
    // Cached only after init, so an init that throws leaves nothing behind for the next request to
    // find. abuddy() must equal the pair used in the lookup above, or that request would make a
    // second account.
    a_zylAccount->_cache()->addAccount(account, account->abuddy());
    return account;
}

Ptr<CAccount> CAccountFactory::_create(
    Protocol const& a_protoId, Network const& a_network, Ptr<CZylAccount> const& a_zylAccount)
{
    LOG_DEBUG << L"Запрос аккаунта для временных контактов " << a_protoId << L" " << a_network;
    ZYL_ASSERT(!a_protoId.isEmpty() && !a_network.isEmpty());
    ZYL_ASSERT(a_zylAccount);
    IProtocol* const protocol = protocolOf(a_protoId);
    // Templates are found by protocol alone; the network matters only when one is made.
    if (Ptr<CAccount> const cached = a_zylAccount->_cache()->getTemplateAccount(a_protoId))
        return cached;
    LOG_TRACE << L"Аккаунт создан впервые. Надо его инициализировать и закэшировать";
    Ptr<CAccount> const account = _new_ptr(new CAccount(a_zylAccount, a_protoId, a_network));
    account->init(protocol);
    a_zylAccount->_cache()->addTemplateAccount(account, a_protoId);
    return account;
}

void CAccountFactory::_attach(Ptr<CAccount> const& a_account, Ptr<CZylAccount> const& a_zylAccount)
{
    // An account of no Zyl account has nowhere to go.
    ZYL_ASSERT(a_zylAccount);
    LOG_INFO << L"Аккаунт " << a_account->id().toStdWString() << L"присоединяется к зыл аккаунту "
             << a_zylAccount->id().toStdWString();
    ZYL_ASSERT(!a_account->isTemplate());
    if (!a_account->_zylAccount()) {
        LOG_DEBUG << L"Аккаунт " << a_account->id().toStdWString() << L"был создан без указания зыл аккаунта. "
                  << L"Надо проверить, что в зыл аккаунте " << a_zylAccount->id().toStdWString()
                  << L" не было создано аналогичных аккаунтов";
        // An account made without a Zyl account was never looked up in this cache, so its address
        // must still be free there, or two objects would stand for one address.
        ZYL_ASSERT(!a_zylAccount->_cache()->getAccount(a_account->abuddy()));
    }
    // An account cannot move between Zyl accounts: it has none yet, or already this one.
    ZYL_ASSERT(!a_account->_zylAccount() || a_account->_zylAccount() == a_zylAccount);
    // A repeated attach ends here, since the account is already listed.
    if (!a_account->isInContactList())
        a_zylAccount->attachAccount(a_account);
}

Ptr<CZylCore> CAccountFactory::_core()
{
    return check_cast<CAccountManager>(accountManager())->_core();
}

} // namespace NKernel
