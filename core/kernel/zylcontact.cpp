/*
 * Ties the two halves of a merged contact together: the node half holds the links to protocol
 * contacts and groups, the aggregator half answers from them as one person. Group changes and
 * removal are spread over the member contacts, gathered in a wait list and answered with a defer.
 * A member's updateProperties signal goes two ways, on to this object's own listeners and into
 * contactUpdateProperties(), which works out the groups again. init() has to come before the first
 * member attaches, since the signing methods assert it.
 */
#include "zylcontact.h"

#include "accountmanager.h"
#include "contact.h"
#include "conversation.h"
#include "postfailure.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/wait_list.h>
#include <weftline/logger/log.h>
#include <weftline/reference/iterator_impl.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>

#include <QCoreApplication>
#include <QMetaMethod>

#include <functional>

namespace NKernel {

namespace {

using ZylContactGroupCall = std::function<Ptr<defer::defer_base>(Ptr<CContact> const&)>;

// Asks each protocol contact that the group concerns (in it or not in it, as
// a_concernedWhenIn says) into a wait list the caller closes. Contacts not
// concerned count as done when a_unconcernedDone is set.
Ptr<defer::wait_list<void>> spreadOverZylContactMembers(CSmallSet<Ptr<CContact>> const& a_contacts,
    Ptr<CZylContactGroup> const& a_group, bool a_concernedWhenIn, bool a_unconcernedDone,
    ZylContactGroupCall const& a_call)
{
    Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
    // The callers pass the copy that allContacts() returns, so a call that changes the contact's
    // links while it runs does not disturb this loop.
    for (Ptr<CContact> const& contact : a_contacts) {
        if (contact->allGroups().contains(a_group) == a_concernedWhenIn) {
            Ptr<defer::defer_base> const answer = a_call(contact);
            list->addDefer(answer);
            postFailureOf(answer);
        } else if (a_unconcernedDone) {
            // Gives the list an entry even for a member that needs no work; when all members are
            // already where they should be, the caller still gets a success.
            list->addDefer(defer::create_success());
        }
    }
    return list;
}

// The slot a member's change calls, found once as the signal is.
QMetaMethod const& contactUpdatePropertiesSlot()
{
    // The text has to match the slot's declaration exactly. With a wrong name indexOfSlot() gives
    // -1, the method is invalid and the connect in signContactUpdateProperties() fails its
    // assertion.
    static QMetaMethod const slot
        = CZylContact::staticMetaObject.method(CZylContact::staticMetaObject.indexOfSlot("contactUpdateProperties()"));
    return slot;
}

} // namespace

CZylContact::CZylContact(Ptr<CZylAccount> const& a_zylAccount, QUuid const& a_uuid)
    : CZylContactNode(a_zylAccount)
    , m_uuid(a_uuid)
    , m_id(a_uuid.toString())
{
    setTag(L"id", m_id.string());
    LOG_INFO << L"Конструирование в zyl account'е " << (a_zylAccount ? a_zylAccount->id().toStdWString() : L"");
}

CZylContact::~CZylContact() = default;

Ptr<CZylContact> CZylContact::thisZylContact()
{
    return _this_ptr(this);
}

Ptr<CZylContact> CZylContact::_zylContact()
{
    return _this_ptr(this);
}

QString CZylContact::id() const
{
    return m_id;
}

Ptr<IZylCore> CZylContact::core()
{
    return _core();
}

Ptr<IZylCore const> CZylContact::core() const
{
    return _core();
}

Ptr<IZylAccount> CZylContact::zylAccount()
{
    return _zylAccount();
}

QUuid CZylContact::uuid() const
{
    return m_uuid;
}

void CZylContact::init()
{
    // Runs once, and before attachContact(): both signing methods assert the initialised state.
    ZYL_ASSERT(!isInited());
    LOG_INFO << L"Инициализация";
    Scope const scope(*this);
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheZylContactById(id(), thisZylContact());
}

// Follows the insertion of a_contact into the node's set, because signChildUpdateProperties()
// recounts the children at the end. The contact's signal gets two receivers here: the slot that
// recomputes the groups, and this object's own updateProperties signal.
void CZylContact::signContactUpdateProperties(Ptr<CContact> const& a_contact)
{
    assertInited();
    LOG_TRACE << L"Подписываемся на измненение свойств контакта " << a_contact->id().toStdWString();
    CZylContactNode::signContactUpdateProperties(a_contact);
    ZYL_ASSERT(QObject::connect(a_contact->getQObject(), _CSmartObjectEx::updatePropertiesSignal(), getQObject(),
        contactUpdatePropertiesSlot()));
    signChildUpdateProperties(a_contact);
}

// Undoes the signing in reverse order. It runs while a_contact is still linked, so the recount
// inside unsignChildUpdateProperties() still includes it.
void CZylContact::unsignContactUpdateProperties(Ptr<CContact> const& a_contact)
{
    assertInited();
    LOG_TRACE << L"Отписываемся от измненение свойств контакта " << a_contact->id().toStdWString();
    unsignChildUpdateProperties(a_contact);
    ZYL_ASSERT(QObject::disconnect(a_contact->getQObject(), _CSmartObjectEx::updatePropertiesSignal(), getQObject(),
        contactUpdatePropertiesSlot()));
    CZylContactNode::unsignContactUpdateProperties(a_contact);
}

// Builds a new set on each call, turning the contacts into the base type the aggregator works
// with; soleTalker() spares that cost for a single member.
QSet<Ptr<CTalker>> CZylContact::allTalkers() const
{
    QSet<Ptr<CTalker>> talkers;
    for (Ptr<CContact> const& contact : allContacts())
        talkers.insert(contact);
    return talkers;
}

Ptr<CTalker> CZylContact::soleTalker() const
{
    CSmallSet<Ptr<CContact>> const contacts = allContacts();
    return contacts.size() == 1 ? Ptr<CTalker>(*contacts.begin()) : Ptr<CTalker>();
}

bool CZylContact::isInContactList() const
{
    if (!isAttachedToZylAccount())
        return false;
    CSmallSet<Ptr<CZylContactGroup>> const g = allGroups();
    // An attached contact is expected to have a group. Between the two loops of updateGroups() the
    // set can be empty for a moment, so this must not be called from a listener running there.
    ZYL_ASSERT(!g.isEmpty());
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // Being in the incoming group alone does not count as listed: {incoming} gives false,
    // {incoming, friends} has size 2 and gives true, {friends} skips this test and gives true.
    if (zylAccount && g.contains(zylAccount->_incomingGroup()))
        return g.size() > 1;
    return true;
}

bool CZylContact::isInZylAccount() const
{
    return isAttachedToZylAccount();
}

Ptr<defer::defer_base> CZylContact::setCaption(QString const& a_caption)
{
    if (a_caption.isEmpty()) {
        // An empty name is refused by an exception, not through the returned defer, so a caller
        // has to handle both ways. It is thrown as a pointer, and a handler has to catch a
        // pointer.
        throw new notify<undefineError>(
            QCoreApplication::translate("NKernel::CZylContact", "Имя контакта не может быть пустым."),
            QStringLiteral("@error@"), QString());
    }
    return CZylAggregator::setCaption(a_caption);
}

// A caption of its own is the name the user gave the merged contact: the
// members, attaching after it is read back, leave it as it is.
void CZylContact::setPureCaption(QString const& a_caption)
{
    // Comes before the caption is set, so that whatever the copy from a single child brings over
    // is written first and not on top of the new caption. An empty caption does not switch the
    // contact to data of its own.
    if (!a_caption.isEmpty())
        keepOwnData();
    CZylAggregator::setPureCaption(a_caption);
}

Ptr<defer::defer_base> CZylContact::remove()
{
    LOG_INFO << L"Удалить";
    // Its last contact leaving takes it out of its Zyl account at once.
    Ptr<CZylContact> const self = thisZylContact();
    // The caller gets this separate defer, not the wait list, so it hears of success only after
    // removeFromAllGroupsSuccess() has taken the contact out of its Zyl account.
    Ptr<defer::defer_base> const result = _new_ptr(new defer::defer_base);
    Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
    for (Ptr<CContact> const& contact : allContacts())
        list->addDefer(contact->remove());
    list->wait_all_done();
    list->addErrback(defer::callback::method(&CZylContact::removeFromAllGroupsFailed, self, result));
    list->addCallback(defer::callback::method(&CZylContact::removeFromAllGroupsSuccess, self, result));
    return result;
}

void CZylContact::removeFromAllGroupsSuccess(Ptr<defer::defer_base> const& a_result)
{
    // The last member's detachContact() may have taken this contact out of the account already.
    // The test avoids a second detach, which the assertion in onDetachedFromZylAccount() does not
    // allow.
    if (isInZylAccount()) {
        if (Ptr<CZylAccount> const zylAccount = _zylAccount())
            zylAccount->detachZylContact(thisZylContact());
    }
    a_result->done();
}

void CZylContact::removeFromAllGroupsFailed(Ptr<defer::defer_base> const& a_result)
{
    // Each refused removal was told already: the user reads why once.
    a_result->error();
}

bool CZylContact::hasNewMessages() const
{
    for (Ptr<CContact> const& contact : allContacts()) {
        if (contact->hasNewMessages())
            return true;
    }
    return false;
}

Ptr<IIterator<ITalker>> CZylContact::talkersIterator()
{
    return makeIterator<ITalker>(allContacts());
}

Ptr<IConstIterator<ITalker>> CZylContact::talkersIterator() const
{
    return makeConstIterator<ITalker>(allContacts());
}

Ptr<IIterator<IZylContactGroup>> CZylContact::groups()
{
    return makeIterator<IZylContactGroup>(allGroups());
}

Ptr<IConstIterator<IZylContactGroup>> CZylContact::groups() const
{
    return makeConstIterator<IZylContactGroup>(allGroups());
}

// One member in the group is enough. With A already in it and B outside, A counts as done and only
// B is asked; a refusal by B is still posted through postFailureOf().
Ptr<defer::defer_base> CZylContact::addToGroup(Ptr<IZylContactGroup> const& a_group)
{
    Ptr<CZylContactGroup> const group = check_cast<CZylContactGroup>(a_group);
    LOG_INFO << L"Добавить зыл контакт в группу " << group->id().toStdWString();
    // The lambda can hold a_group by reference because the helper calls it before returning. A
    // helper that stored the call for later would need a copy of the pointer.
    Ptr<defer::wait_list<void>> const list = spreadOverZylContactMembers(allContacts(), group, false, true,
        [&a_group](Ptr<CContact> const& a_contact) { return a_contact->addToGroup(a_group); });
    list->wait_any_done();
    return list;
}

Ptr<defer::defer_base> CZylContact::removeFromGroup(Ptr<IZylContactGroup> const& a_group)
{
    Ptr<CZylContactGroup> const group = check_cast<CZylContactGroup>(a_group);
    LOG_INFO << L"Удалить зыл контакт из группы " << group->id().toStdWString();
    // Members outside the group are left out of the list altogether, so the result depends only on
    // those that were asked.
    Ptr<defer::wait_list<void>> const list = spreadOverZylContactMembers(allContacts(), group, true, false,
        [&a_group](Ptr<CContact> const& a_contact) { return a_contact->removeFromGroup(a_group); });
    list->wait_all_done();
    return list;
}

Ptr<defer::defer_base> CZylContact::move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to)
{
    Ptr<CZylContactGroup> const from = check_cast<CZylContactGroup>(a_from);
    Ptr<CZylContactGroup> const to = check_cast<CZylContactGroup>(a_to);
    LOG_INFO << L"Переместить зыл контакт из группы " << from->id().toStdWString() << L" в группу "
             << to->id().toStdWString();
    // Taken out of the group it stays in, the contact would leave the list.
    if (from == to)
        return defer::create_success();
    // Only members found in the source group are moved; a member that sits in neither group is not
    // added to the target.
    Ptr<defer::wait_list<void>> const list = spreadOverZylContactMembers(allContacts(), from, true, false,
        [&a_from, &a_to](Ptr<CContact> const& a_contact) { return a_contact->move(a_from, a_to); });
    list->wait_all_done();
    return list;
}

Ptr<defer::defer_base> CZylContact::merge(Ptr<IZylContact> const& a_other, Ptr<IZylContactGroup> const& a_group)
{
    Ptr<CZylContactGroup> const group = check_cast<CZylContactGroup>(a_group);
    return _merge(check_cast<CZylContact>(a_other), group);
}

Ptr<defer::defer_base> CZylContact::_merge(Ptr<CZylContact> const& a_other, Ptr<CZylContactGroup> const& a_group)
{
    // Merging with itself would detach its own members one by one, and the last one leaving would
    // take the contact out of its Zyl account.
    if (a_other.get() == this)
        return defer::create_success();
    LOG_INFO << L"Объединить с зыл контактом " << a_other->id().toStdWString()
             << L" и при необходимости переместить его в группу " << a_group->id().toStdWString();
    Ptr<CZylContact> const self = thisZylContact();
    Ptr<defer::wait_list<void>> const list = defer::create_wait_list();
    // Walks a copy of the other contact's members, so detaching them inside the loop is no
    // problem. When the last one leaves, detachContact() also takes a_other out of its Zyl
    // account.
    for (Ptr<CContact> const& contact : a_other->allContacts()) {
        if (contact->isInProtocolContactList()) {
            // A contact already in its protocol's list changes hands at once and keeps its groups;
            // a_group matters only for the others. The detach comes first, so that the contact is
            // told of leaving the old owner before it is told of the new one.
            a_other->detachContact(contact, true);
            attachContact(contact);
            continue;
        }
        // Only once its account has put it into the group; a failure leaves
        // it with the other Zyl contact and shows nothing.
        Ptr<defer::defer_base> const added = contact->addToGroup(a_group);
        // The same two steps as above, in the same order, but put off until the group change
        // succeeds. self and a_other are passed as owning pointers for the later calls.
        added->addCallback(defer::callback::method(&CZylContactNode::detachContact, a_other, contact, true));
        added->addCallback(defer::callback::method(&CZylContactNode::attachContact, self, contact));
        list->addDefer(added);
    }
    list->wait_all_done();
    return list;
}

int CZylContact::fileTransferRequest(int)
{
    return 0;
}

void CZylContact::replyFileTransferRequest(int, int) { }

Ptr<IIterator<IContact>> CZylContact::contactsIterator()
{
    return makeIterator<IContact>(allContacts());
}

Ptr<IConstIterator<IContact>> CZylContact::contactsIterator() const
{
    return makeConstIterator<IContact>(allContacts());
}

Ptr<IConversation> CZylContact::defaultConversation()
{
    // A finished conversation is dropped when somebody asks, not when it ends, so callers have to
    // be ready for null.
    if (m_defaultConversation && m_defaultConversation->isFinished())
        m_defaultConversation = nullptr;
    return m_defaultConversation;
}

void CZylContact::setDefaultConversation(Ptr<IConversation> const& a_conv)
{
    ZYL_ASSERT(a_conv);
    // Installing the stored one again must not end it.
    if (a_conv == m_defaultConversation)
        return;
    // The conversation being replaced is finished first; one that has ended by itself is not
    // finished twice.
    if (m_defaultConversation && !m_defaultConversation->isFinished())
        m_defaultConversation->finish();
    m_defaultConversation = a_conv;
}

void CZylContact::sendAuthorizationRequest(QString const& a_text)
{
    for (Ptr<IIterator<IContact>> it = contactsIterator(); it->isValid(); it->next())
        postFailureOf(it->value()->sendAuthorizationRequest(a_text));
}

bool CZylContact::isAuthorized()
{
    // One unauthorized member makes the whole contact unauthorized, while a contact without
    // members counts as authorized.
    for (Ptr<CContact> const& contact : allContacts()) {
        if (!contact->isAuthorized())
            return false;
    }
    return true;
}

void CZylContact::requestXStatus() const { }

void CZylContact::setTypeNotification(bool) { }

void CZylContact::allMessagesReaded()
{
    forAllContacts([](Ptr<CContact> const& a_contact) { a_contact->allMessagesReaded(); });
}

bool CZylContact::isTyping()
{
    for (Ptr<CContact> const& contact : allContacts()) {
        if (contact->isTyping())
            return true;
    }
    return false;
}

void CZylContact::setAvatar(QString const& a_path)
{
    _setAvatar(a_path);
    emit updateProperties();
    // The picture's id is the Zyl contact's card in the list.
    notifyContactListDataChange();
}

// Only the stored sets: the contacts' presence comes through
// updateProperties too, and is not the list's.
void CZylContact::storedPropertiesChanged()
{
    notifyContactListDataChange();
}

std::shared_ptr<CAvatarsRepository> CZylContact::avatars() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // Gives an empty pointer once the Zyl account is gone; callers have to test it.
    return zylAccount ? zylAccount->_avatars() : std::shared_ptr<CAvatarsRepository>();
}

// The aggregator calls this hook after a caption change in state 2 and after every recount of
// children, so listeners may hear it without a visible change.
void CZylContact::notifyChangePersonalInfo()
{
    emit updateProperties();
}

void CZylContact::notifyContactListDataChange()
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange({ IZylAccount::ListChange::Items, this, nullptr }, false);
}

Ptr<defer::defer_base> CZylContact::setInfo(QHash<VCardKey, QVariant> const& a_info)
{
    // In state 1 the single child's data is copied first and a_info then goes over it. The other
    // way round, the copy could replace what was just set.
    aggregateData(true);
    CPerson::setInfo(a_info, true);
    return defer::create_success();
}

// Stricter than isInContactList(): {incoming, friends} gives false here and true there.
bool CZylContact::isInZylContactList() const
{
    if (!isAttachedToZylAccount())
        return false;
    for (Ptr<CZylContactGroup> const& group : allGroups()) {
        if (group->isIncoming())
            return false;
    }
    return true;
}

int CZylContact::messageCount() const
{
    return 0;
}

void CZylContact::setUserStatus(QString const&)
{
    // The status of a merged contact is read from its members through _sourceChild(), so setting
    // one here trips the assertion.
    ZYL_ASSERT(false);
}

void CZylContact::setUserStatusText(QString const&)
{
    ZYL_ASSERT(false);
}

void CZylContact::requestAutorize() { }

Ptr<CConversation> CZylContact::_defaultConversation() const
{
    return check_cast<CConversation>(m_defaultConversation.get());
}

void CZylContact::contactUpdateProperties()
{
    // Keeps this object alive through updateGroups(), where a member without groups is
    // soft-removed and groups are let go, which may release other references to it.
    Ptr<CZylContact> const self = thisZylContact();
    updateGroups();
}

} // namespace NKernel
