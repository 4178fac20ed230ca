/*
 * Gives the outside its view of one protocol account, on top of the connection layers it inherits.
 * Simple queries answer from the layers' fields. Edits of the contact list first bring a pending
 * regrouping to its end and then go to the inherited method that does the work. Outcomes arrive
 * through deferred results, though a bad argument may also be thrown. Removal is the longest path:
 * it goes offline if need be, then cuts the account's ties to its groups, its Zyl account and its
 * contacts.
 */
#include "account.h"

#include "accounterrors.h"
#include "accountmanager.h"
#include "contact.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/reference/check_cast.h>
#include <weftline/reference/iterator_impl.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/check_exception.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/iprotocol.h>

namespace {

// %1 the account's caption; its uin and protocol name are given and not
// shown.
ZYL_DECLARE_ERROR(removeAccountError);
ZYL_DEFINE_ERROR(removeAccountError, "#Не возможно удалить учётную запись \"%1\"");

// The context is written out because a free function has no tr() of its own; it must stay equal to
// the one in the translation files, or the text appears untranslated.
QString accountText(char const* a_text)
{
    return QCoreApplication::translate("NKernel::CAccount", a_text);
}

} // namespace

namespace NKernel {

// The delegated constructor has finished when the body runs, so the object counts as constructed
// and a throw from here runs the destructor. A null Zyl account is allowed for in the log line.
CAccount::CAccount(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
    Protocol const& a_protocol, Network const& a_network)
    : CAccount(a_core, a_zylAccount, a_uin, a_protocol, a_network, Layers())
{
    LOG_DEBUG << L"Конструирование аккаунта для зыл аккаунта "
              << (a_zylAccount ? a_zylAccount->id().toStdWString() : std::wstring()) << L", uin "
              << a_uin.text().toStdWString() << L", prootcol " << a_protocol.text().toStdWString();
    // Thrown as a pointer, so a handler has to catch the pointer type; catching by reference would
    // miss it.
    if (a_uin.isEmpty())
        throw new CCheckException(accountText("Аккаунт не может иметь пустой UIN"));
}

// Leaves the uin empty on purpose and so does without the other constructor's check. The core
// comes from the Zyl account and is null when that is null.
CAccount::CAccount(Ptr<CZylAccount> const& a_zylAccount, Protocol const& a_protocol, Network const& a_network)
    : CAccount(a_zylAccount ? a_zylAccount->_core() : Ptr<CZylCore>(), a_zylAccount, AccountUin(), a_protocol,
        a_network, Layers())
{
    LOG_DEBUG << L"Конструтор аккаунта для временных контактов в протоколе " << a_protocol.text().toStdWString()
              << L", zyl account " << (a_zylAccount ? a_zylAccount->id().toStdWString() : std::wstring());
}

// The Layers argument only selects this overload, which both public constructors share. It accepts
// an empty uin, so a check for one belongs in the caller.
CAccount::CAccount(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
    Protocol const& a_protocol, Network const& a_network, Layers)
    : CConnectionWriter(a_core, a_zylAccount, a_uin, a_protocol, a_network)
    , m_enabled(true)
    , m_expectedStatus(-1)
    , m_keepExpectedStatus(false)
    , m_keepStatusTimer(0)
    , m_waitPassword(false)
{
}

CAccount::~CAccount() = default;

QString CAccount::uin() const
{
    return m_uin.text();
}

Protocol CAccount::protoId() const
{
    return m_protocol;
}

Network CAccount::network() const
{
    return m_network;
}

Ptr<IZylCore> CAccount::core()
{
    return _core();
}

Ptr<IZylCore const> CAccount::core() const
{
    return _core();
}

Ptr<IZylAccount> CAccount::zylAccount()
{
    return _zylAccount();
}

Ptr<IZylAccount const> CAccount::zylAccount() const
{
    return _zylAccount();
}

Ptr<CAccount> CAccount::_account()
{
    return _this_ptr(this);
}

Ptr<CAccount const> CAccount::_account() const
{
    return _this_ptr(this);
}

void CAccount::init(IProtocol* a_protocol)
{
    LOG_TRACE << L"Init с протоколом " << (a_protocol ? a_protocol->name().toStdWString() : std::wstring(L"null"));
    Scope const scope(*this);
    // The base takes the protocol first, so the account is complete when the Zyl account enters it
    // under id(). The Ptr to itself means that init() must run on an account already held by one,
    // not from a constructor.
    CConnectionWriter::init(a_protocol);
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheAccountById(id(), _this_ptr(this));
}

bool CAccount::isInContactList() const
{
    return isAttachedToZylAccount();
}

bool CAccount::isInZylAccount() const
{
    return isAttachedToZylAccount();
}

QString CAccount::id() const
{
    if (isTemplate())
        return QStringLiteral("[T]") + m_protocol.text();
    return m_network.text() + QStringLiteral("://") + m_uin.text();
}

Ptr<defer::defer_base> CAccount::setCaption(QString const& a_caption)
{
    // An empty caption is thrown and does not come back as a failed result, so a caller needs both
    // paths. A caption of blanks alone is not empty and passes.
    if (a_caption.isEmpty())
        throw new notify<undefineError>(
            accountText("Имя учетной записи не может быть пустым."), QStringLiteral("@error@"), QString());
    _setCaption(a_caption);
    return defer::create_success();
}

Ptr<defer::defer_base> CAccount::remove()
{
    Ptr<defer::defer_base> const result = _new_ptr(new defer::defer_base);
    // Offline already: the removal runs at once and the result is done before the caller receives
    // it.
    if (!isConnected()) {
        removeContinueOnSuccessDisconnect(result);
        return result;
    }
    Ptr<CAccount> const self = _this_ptr(this);
    Ptr<defer::defer_base> const offline = setStatus(ContactStatus::Offline);
    // The callbacks hold the account through self, so it lives until the disconnection has ended
    // either way, even if everyone else lets go of it.
    offline->addCallback(defer::callback::method(&CAccount::removeContinueOnSuccessDisconnect, self, result));
    offline->addErrback(
        defer::callback::_callback<notification::CError>([self, result](notification::CError const& a_cause) {
            // The account could not go offline: nothing has been detached, it stays in the list,
            // and the caller gets the removal's error with the disconnection's as its cause.
            result->error(defer::callback::buildErrorFromError(
                notification::CError(removeAccountError, self->caption(), self->uin(), self->protocolName()), a_cause));
        }));
    return result;
}

void CAccount::removeContinueOnSuccessDisconnect(Ptr<defer::defer_base> const& a_result)
{
    // The account must still be attached: the steps below go through its Zyl account.
    ZYL_ASSERT(zylAccount());
    ZYL_ASSERT(a_result);
    Ptr<CAccount> const self = _this_ptr(this);
    // Held in a local, as the detaching below is about to end the account's own tie to it.
    Ptr<CZylAccount> const zylAccount = check_cast<CZylAccount>(this->zylAccount());
    // Its server's ids of the groups, which no list of it will answer any
    // more, would keep a group another account's list left.
    zylAccount->forAllGroups(
        [&self](Ptr<CZylContactGroup> const& a_group) { a_group->forgetFormerProtocolGroupIds(self); });
    // Detached before its contacts are emptied of their groups, so the Zyl account has let go of
    // the account when those changes happen.
    zylAccount->detachAccount(self);
    for (Ptr<CContact> const& contact : _allContacts())
        contact->setGroups({});
    // Without a protocol the account cannot be switched on, and need not be.
    if (protocol())
        enable(true);
    // Last, so that the caller's callbacks find the account detached and its contacts without
    // groups.
    a_result->done();
}

bool CAccount::hasNewMessages() const
{
    ZYL_ASSERT_FAIL("no case assert");
}

QString CAccount::resourceName() const
{
    return m_resourceName;
}

QString CAccount::protocolName() const
{
    if (m_iprotocol)
        return m_iprotocol->name();
    return QString(m_protocol.text()).remove(QStringLiteral("://"));
}

double CAccount::activity() const
{
    return 0;
}

int CAccount::messageCount() const
{
    return 0;
}

Buddy CAccount::buddy() const
{
    return Buddy { m_uin.text(), m_network.text() };
}

bool CAccount::IsConnected() const
{
    return status().isConnected();
}

bool CAccount::isEnabled() const
{
    // The user's switch alone is not enough: an account whose protocol is missing answers false
    // even while m_enabled is true, and so does a template.
    return m_enabled && m_iprotocol && !isTemplate();
}

Ptr<IIterator<IContact>> CAccount::contactsIterator()
{
    return makeIterator<IContact>(_allContacts());
}

Ptr<IConstIterator<IContact>> CAccount::contactsIterator() const
{
    return makeConstIterator<IContact>(_allContacts());
}

IProtocol* CAccount::protocol()
{
    return m_iprotocol;
}

bool CAccount::isContactListLoaded() const
{
    // The class name is needed: without it the method would call itself. The same holds for
    // setPassword().
    return CConnectionReader::isContactListLoaded();
}

QString CAccount::password() const
{
    return m_password;
}

void CAccount::setPassword(QString const& a_password)
{
    CConnectionWriter::setPassword(a_password);
}

AccountBuddy CAccount::abuddy() const
{
    return AccountBuddy { m_uin, m_network.text() };
}

AccountTalker CAccount::atalker() const
{
    return AccountTalker(m_uin, m_protocol);
}

// Without a connection the request is dropped silently; the caller is not told.
void CAccount::sendZylServerAuthorizeRequest(Uin const& a_uin)
{
    if (hasConnection())
        connection()->requestZylAuthCookie(a_uin.text());
}

void CAccount::setResourceName(QString const& a_name)
{
    m_resourceName = a_name;
}

// Null when the account belongs to no Zyl account, so callers have to check.
std::shared_ptr<CAvatarsRepository> CAccount::avatars() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->_avatars() : std::shared_ptr<CAvatarsRepository>();
}

void CAccount::notifyChangePersonalInfo()
{
    emit updateProperties();
}

void CAccount::notifyContactListDataChange()
{
    // The contacts' nodes hold only the account's id of it.
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange({ IZylAccount::ListChange::NoItem }, false);
}

void CAccount::storedPropertiesChanged()
{
    notifyContactListDataChange();
}

Ptr<defer::defer_base> CAccount::setInfo(QHash<VCardKey, QVariant> const&)
{
    return defer::create_error();
}

sequence::deferred_result<void> CAccount::_requestAvatar()
{
    return requestAvatar(_this_ptr(this));
}

QIcon* CAccount::protocolIcon()
{
    return m_iprotocol ? m_iprotocol->icon() : nullptr;
}

Ptr<defer::defer_base> CAccount::sendMessage(Ptr<IMessage> const& a_message)
{
    // Only outgoing messages are accepted. Without a connection the result has failed already, and
    // the message is not kept here for a later try.
    ZYL_ASSERT(a_message && a_message->isOutgoing());
    if (!hasConnection())
        return defer::create_error();
    return _sendMessage(a_message);
}

sequence::deferred_result<void> CAccount::addGroup(Ptr<CZylContactGroup> const& a_group)
{
    // An edit is sent as of the whole list, a rename's last contacts in
    // line.
    finishRegroup();
    // Known to be on its way at once, so that a removal made before the
    // next turn waits for it.
    sequence::deferred_result<QVariant> added;
    // A throw from _addGroup() becomes a failed result, so its caller meets both kinds of failure
    // in one place. The capture has to stay inside the handler, where the exception is still
    // current.
    try {
        added = _addGroup(a_group);
    } catch (...) {
        return sequence::makeException<void>(sequence::capture_exception());
    }
    // Drops the value the inner request yields; callers learn only the outcome.
    return sequence::node<void, QVariant>(added).try_([](QVariant const&) {});
}

Ptr<defer::defer_base> CAccount::renameGroup(Ptr<CZylContactGroup> const& a_group, QString const& a_caption)
{
    finishRegroup();
    return _renameGroup(a_group, a_caption);
}

Ptr<defer::defer_base> CAccount::removeGroup(Ptr<CZylContactGroup> const& a_group)
{
    finishRegroup();
    return _removeGroup(a_group);
}

Ptr<defer::defer_base> CAccount::addContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group)
{
    finishRegroup();
    // Read after the regrouping has been finished, so the checks below see the groups as it left
    // them.
    CSmallSet<Ptr<CZylContactGroup>> const groups = a_contact->allGroups();
    if (groups.contains(a_group))
        return defer::create_success();
    // An add on its way makes a second group as much as one the server has.
    if ((!groups.isEmpty() && a_contact->isInProtocolContactList()) || isContactBeingAdded(a_contact))
        return defer::create_error(notification::CError(accountNotSupportMultigroupError, caption()));
    // Reached by a contact with no group, or with groups but not in the protocol's list, if no add
    // is under way. A contact the server has in group A is refused for group B, while asking for A
    // again succeeds above without a request.
    return _addContact(a_contact, a_group);
}

Ptr<defer::defer_base> CAccount::removeContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group)
{
    finishRegroup();
    return _removeContact(a_contact, a_group);
}

// Unlike addContact(), checks neither group here: equal groups, or a contact that is not in
// a_from, reach _moveContact() as they are.
Ptr<defer::defer_base> CAccount::moveContact(
    Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to)
{
    finishRegroup();
    return _moveContact(a_contact, a_from, a_to);
}

} // namespace NKernel
