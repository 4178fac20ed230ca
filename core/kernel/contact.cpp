#include "contact.h"

#include "account.h"
#include "accountmanager.h"
#include "factory/zylcontacfactory.h"
#include "message.h"
#include "messagepool/messagepool.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/wait_list.h>
#include <weftline/logger/log.h>
#include <weftline/reference/check_cast.h>
#include <weftline/reference/iterator_impl.h>
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/protocol/protocolproperties.h>

#include <QStringBuilder>
#include <QUuid>

// %1 the contact's caption, %2 its uin.
ZYL_DECLARE_ERROR(removeContactError);
ZYL_DEFINE_ERROR(removeContactError, "#Контакт %1(%2) не удалось удалить из-за ошибки протокола");

namespace NKernel {

ZYL_DECLARE_ERROR(contactNotSuuportSetInfo);
ZYL_DEFINE_ERROR(contactNotSuuportSetInfo, "Установка свойств контакту невозможна");

namespace {

QString contactId(Ptr<CAccount> const& a_account, Uin const& a_uin)
{
    if (!a_account)
        return a_uin.text();
    // Built in one piece: appending grew the text with room to spare, kept
    // for the contact's whole life.
    return a_account->network().text() % QLatin1String("://") % a_uin.text() % QLatin1Char('#') % a_account->uin();
}

} // namespace

CContact::CContact(Ptr<CAccount> const& a_account, Uin const& a_uin)
    : CProtocolContact(a_account, a_uin)
    , m_hasNotReadedMessages(false)
    , m_id(contactId(a_account, a_uin))
{
    setTag(L"object", QStringLiteral("contact"));
    // The account may be null here, so its id is read only after a check.
    LOG_TRACE << L"Конструктор по uin и account " << (a_account ? a_account->id().toStdWString() : std::wstring());
}

CContact::~CContact()
{
    LOG_TRACE << L"destruct";
}

Ptr<CContact> CContact::_contact()
{
    return _this_ptr(this);
}

Ptr<CContact const> CContact::_contact() const
{
    return _this_ptr(this);
}

QString CContact::id() const
{
    return m_id;
}

Ptr<IZylCore> CContact::core()
{
    return _core();
}

Ptr<IZylCore const> CContact::core() const
{
    return _core();
}

QString CContact::uin() const
{
    return _uin();
}

Ptr<IAccount> CContact::account()
{
    return _account();
}

Ptr<IAccount> CContact::account() const
{
    return _account();
}

Ptr<IZylContact> CContact::zylContact()
{
    return _zylContact();
}

Ptr<IZylContact> CContact::zylContact() const
{
    return _zylContact();
}

void CContact::init()
{
    // Without a Zyl account nothing is cached, and the contact is initialised all the same.
    Scope const scope(*this);
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheContactById(id(), _this_ptr(this));
}

bool CContact::isInContactList() const
{
    // The merged contact decides; a contact without one is in no list.
    Ptr<CZylContact> const zylContact = _zylContact();
    return zylContact && zylContact->isInContactList();
}

bool CContact::isInZylAccount() const
{
    Ptr<CZylContact> const zylContact = _zylContact();
    return zylContact && zylContact->isInZylAccount();
}

Ptr<defer::defer_base> CContact::setCaption(QString const& a_caption)
{
    // An unchanged caption succeeds at once and costs no request to the account. A new one is only
    // passed on: nothing is stored here.
    if (pureCaption() == a_caption)
        return defer::create_success();
    return _account()->_modifyContact(_this_ptr(this), { { PROPERTIES::Caption, a_caption } });
}

Ptr<defer::defer_base> CContact::remove()
{
    return _removeFromAllGroups();
}

bool CContact::hasNewMessages() const
{
    return m_hasNotReadedMessages;
}

QString CContact::resourceName() const
{
    return QString();
}

Protocol CContact::protoId() const
{
    return _protocol();
}

Network CContact::network() const
{
    return _network();
}

QString CContact::protocolName() const
{
    return _account()->protocolName();
}

double CContact::activity() const
{
    return 0;
}

int CContact::messageCount() const
{
    return 0;
}

Buddy CContact::buddy() const
{
    return Buddy { _uin(), _network().text() };
}

bool CContact::isInProtocolContactList() const
{
    // Any group but the incoming one stands on the server list.
    CSmallSet<Ptr<CZylContactGroup>> const groups = allGroups();
    // The set holds no group twice, so of two groups at least one is not the incoming one.
    if (groups.size() >= 2)
        return true;
    if (groups.isEmpty())
        return false;
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // A single group decides by itself: {incoming} gives false, {Friends} gives true. Without a
    // Zyl account there is no incoming group to compare with, and the single group counts as a
    // server one.
    return !zylAccount || *groups.begin() != zylAccount->_incomingGroup();
}

Ptr<defer::defer_base> CContact::addToGroup(Ptr<IZylContactGroup> const& a_group)
{
    return _account()->addContact(_this_ptr(this), check_cast<CZylContactGroup>(a_group));
}

Ptr<defer::defer_base> CContact::removeFromGroup(Ptr<IZylContactGroup> const& a_group)
{
    Ptr<CZylContactGroup> const group = check_cast<CZylContactGroup>(a_group);
    LOG_INFO << L"Удалить из группы " << group->id().toStdWString();
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // A group other than incoming is taken off through the account, and the set of groups is not
    // touched here. Without a Zyl account each group goes this way.
    if (!zylAccount || group != zylAccount->_incomingGroup())
        return _account()->removeContact(_this_ptr(this), group);
    // The incoming group is the kernel's own: no server knows it.
    removeGroup(group);
    return defer::create_success();
}

Ptr<defer::defer_base> CContact::move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to)
{
    Ptr<CZylContactGroup> const from = check_cast<CZylContactGroup>(a_from);
    Ptr<CZylContactGroup> const to = check_cast<CZylContactGroup>(a_to);
    LOG_INFO << L"Переместить контакт из группы " << from->id().toStdWString() << L" в " << to->id().toStdWString();
    // A contact in no group, or in the incoming one alone, has no place on the server to be moved
    // from, so the move becomes an addition to the target and a_from plays no part in the request.
    if (!isInProtocolContactList())
        return _account()->addContact(_this_ptr(this), to);
    return _account()->moveContact(_this_ptr(this), from, to);
}

bool CContact::isTemplate() const
{
    return _account()->isTemplate();
}

Ptr<defer::defer_base> CContact::sendAuthorizationRequest(QString const& a_text)
{
    return _account()->_requestAuthorize(_this_ptr(this), a_text);
}

bool CContact::isAuthorized()
{
    return false;
}

Ptr<IIterator<IZylContactGroup>> CContact::groups()
{
    // The iterator is made from a copy of the set, so it shows the groups as they were at this
    // call.
    return makeIterator<IZylContactGroup>(allGroups());
}

Ptr<IConstIterator<IZylContactGroup>> CContact::groups() const
{
    return makeConstIterator<IZylContactGroup>(allGroups());
}

// Splits this contact off into a merged contact of its own: a new one is created, the old one lets
// go, the new one takes over, and the factory then attaches the new one. A contact that is alone
// in its merged contact is refused, since the split would leave the old one empty.
Ptr<defer::defer_base> CContact::detach()
{
    Ptr<CZylContact> const oldZylContact = _zylContact();
    LOG_DEBUG << L"Отделить контакт " << id().toStdWString() << L" от зыл контакта "
              << (oldZylContact ? oldZylContact->id().toStdWString() : std::wstring());
    assertInited();
    Ptr<CContact> const self = _this_ptr(this);
    // A contact of no merged contact has nothing to be detached from.
    if (!oldZylContact || oldZylContact->allContacts() == CSmallSet<Ptr<CContact>> { self }) {
        LOG_TRACE << L"Нельзя отделить последний контакт";
        return defer::create_error();
    }
    Ptr<CZylContactFactory> const factory = _accountManager()->_zylContactFactory();
    Ptr<CZylContact> const newZylContact = factory->_create(_zylAccount(), QUuid());
    // Must come before the attach below: onAttachedToZylContact asserts that the contact has no
    // merged contact at that moment.
    oldZylContact->detachContact(self, true);
    newZylContact->attachContact(self);
    factory->_attache(newZylContact);
    Ptr<defer::defer_base> const result = _new_ptr(new defer::defer_base);
    // The work is already complete, so the deferred is done before the caller receives it; its
    // value is the new merged contact.
    result->done(Ptr<IZylContact>(newZylContact));
    return result;
}

QIcon* CContact::protocolIcon()
{
    Ptr<CAccount> const account = _account();
    IProtocol* const protocol = account ? account->protocol() : nullptr;
    if (!protocol)
        return nullptr;
    if (IProtocolPlugin* const plugin = protocol->plugin()) {
        QList<IProtocol*> const candidates = plugin->protocolsFor(uin());
        // One plug-in can offer several protocols for a uin. Only a single candidate settles the
        // icon; with none or with two the icon of the account's own protocol is used.
        if (candidates.size() == 1)
            return candidates.first()->icon();
    }
    return protocol->icon();
}

void CContact::setPreloadGroup(QList<Ptr<IZylContactGroup>> const& a_groups)
{
    // Preloaded groups stand in until the contact list has loaded; after that the loaded groups
    // must not be overwritten.
    if (_account()->isContactListLoaded())
        return;
    CSmallSet<Ptr<CZylContactGroup>> groups;
    for (Ptr<IZylContactGroup> const& group : a_groups)
        groups.insert(check_cast<CZylContactGroup>(group));
    // Replaces the whole set, and an empty list therefore clears it.
    setGroups(groups);
}

void CContact::autorize(bool) { }

Ptr<defer::defer_base> CContact::sendMessage(Ptr<IMessage> const& a_message)
{
    Ptr<CAccount> const account = _account();
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // Refused before the message is touched, so its sender and receiver stay as they were. Without
    // a Zyl account the connection is not checked here and the message goes straight to the
    // account.
    if (zylAccount && !account->IsConnected()) {
        // The account follows the status the Zyl account wants again. The
        // Zyl account's present status is offline once every account has
        // dropped, and taken as the account's own it would end the retries.
        account->syncStatus();
        return defer::create_error();
    }
    Ptr<CMessage> const message = check_cast<CMessage>(a_message);
    // Both ends are set here whatever the message held before: it goes to this contact and comes
    // from its account.
    message->setTo(Ptr<ITalker>(_this_ptr(this)));
    message->setFrom(Ptr<ITalker>(account));
    return account->sendMessage(a_message);
}

void CContact::requestInfo()
{
    _account()->_requestInfo(_this_ptr(this));
}

void CContact::allMessagesReaded()
{
    // Only tells the message pool; the unread flag of this contact changes through
    // setHasNotReadedMessages alone.
    if (Ptr<CZylCore> const core = _core())
        core->_messagePool()->onAllContactMessageReaded(_this_ptr(this));
}

bool CContact::isTyping()
{
    return propertyValue(QStringLiteral("typing"), QString()).toBool();
}

bool CContact::sendFiles(QStringList const& a_files)
{
    return _account()->requestSendFiles(Uin(_uin()), a_files);
}

std::shared_ptr<CAvatarsRepository> CContact::avatars() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // Null without a Zyl account, so callers have to check before they use it.
    return zylAccount ? zylAccount->_avatars() : std::shared_ptr<CAvatarsRepository>();
}

void CContact::notifyChangePersonalInfo()
{
    emit updateProperties();
}

void CContact::notifyContactListDataChange()
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange({ IZylAccount::ListChange::Items, nullptr, this }, false);
}

Ptr<defer::defer_base> CContact::setInfo(QHash<VCardKey, QVariant> const&)
{
    // The refusal travels in the deferred, where the caller's error handler receives it, and the
    // given values are ignored.
    return defer::create_error(notification::CError(contactNotSuuportSetInfo));
}

sequence::deferred_result<void> CContact::_requestAvatar()
{
    assertInited();
    return _account()->requestAvatar(_this_ptr(this));
}

CTalker const* CContact::avatarSource() const
{
    Ptr<CAccount> const account = _account();
    return account ? static_cast<CTalker const*>(account.get()) : this;
}

void CContact::setHasNotReadedMessages(bool a_has)
{
    // Setting the same value again sends no signal, so callers may repeat it freely.
    if (m_hasNotReadedMessages == a_has)
        return;
    m_hasNotReadedMessages = a_has;
    emit updateProperties();
}

Ptr<defer::defer_base> CContact::_removeFromAllGroups()
{
    LOG_INFO << L"Удалить из всех групп";
    Ptr<defer::wait_list<void>> const waitList = defer::create_wait_list();
    // The loop runs over a copy of the groups. It has to, because removing the incoming group
    // changes the contact's own set at once.
    for (Ptr<CZylContactGroup> const& group : allGroups()) {
        Ptr<defer::defer_base> const removal = removeFromGroup(group);
        waitList->addDefer(removal);
        // Each removal reports its own error, and a failed one does not keep the loop from asking
        // for the rest.
        removal->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
    }
    // Called after the loop, when the list holds the removals of all groups; for a contact in no
    // group the list is empty.
    waitList->wait_all_done();
    return waitList;
}

} // namespace NKernel
