#include "zylcontact.h"

#include "accountmanager.h"
#include "contact.h"
#include "conversation.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/reference/iterator_impl.h>

namespace NKernel {

CZylContact::CZylContact(Ptr<CZylAccount> const& a_zylAccount, QUuid const& a_uuid)
    : CZylContactNode(a_zylAccount)
    , m_uuid(a_uuid)
    , m_id(a_uuid.toString())
{
    tags()->set_tag(L"id", m_id.string().toStdWString());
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
    ZYL_ASSERT(!isInited());
    LOG_INFO << L"Инициализация";
    Scope const scope(*this);
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheZylContactById(id(), thisZylContact());
}

void CZylContact::signContactUpdateProperties(Ptr<CContact> const& a_contact)
{
    assertInited();
    LOG_TRACE << L"Подписываемся на измненение свойств контакта " << a_contact->id().toStdWString();
    CZylContactNode::signContactUpdateProperties(a_contact);
    ZYL_ASSERT(QObject::connect(
        a_contact->getQObject(), SIGNAL(updateProperties()), getQObject(), SLOT(contactUpdateProperties())));
    signChildUpdateProperties(a_contact);
}

void CZylContact::unsignContactUpdateProperties(Ptr<CContact> const& a_contact)
{
    assertInited();
    LOG_TRACE << L"Отписываемся от измненение свойств контакта " << a_contact->id().toStdWString();
    unsignChildUpdateProperties(a_contact);
    ZYL_ASSERT(QObject::disconnect(
        a_contact->getQObject(), SIGNAL(updateProperties()), getQObject(), SLOT(contactUpdateProperties())));
    CZylContactNode::unsignContactUpdateProperties(a_contact);
}

QSet<Ptr<CTalker>> CZylContact::allTalkers() const
{
    QSet<Ptr<CTalker>> talkers;
    for (Ptr<CContact> const& contact : allContacts())
        talkers.insert(contact);
    return talkers;
}

bool CZylContact::isInContactList() const
{
    return isAttachedToZylAccount();
}

bool CZylContact::isInZylAccount() const
{
    return isAttachedToZylAccount();
}

Ptr<defer::defer_base> CZylContact::setCaption(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylContact::remove()
{
    ZYL_NOT_BUILT();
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

Ptr<defer::defer_base> CZylContact::addToGroup(Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylContact::removeFromGroup(Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylContact::move(Ptr<IZylContactGroup> const&, Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylContact::merge(Ptr<IZylContact> const&, Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

int CZylContact::fileTransferRequest(int)
{
    ZYL_NOT_BUILT();
}

void CZylContact::replyFileTransferRequest(int, int)
{
    ZYL_NOT_BUILT();
}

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
    ZYL_NOT_BUILT();
}

void CZylContact::setDefaultConversation(Ptr<IConversation> const& a_conv)
{
    ZYL_ASSERT(a_conv);
    if (m_defaultConversation && !m_defaultConversation->isFinished())
        m_defaultConversation->finish();
    m_defaultConversation = a_conv;
}

void CZylContact::sendAuthorizationRequest(QString const&)
{
    ZYL_NOT_BUILT();
}

bool CZylContact::isAuthorized()
{
    ZYL_NOT_BUILT();
}

void CZylContact::requestXStatus() const
{
    ZYL_NOT_BUILT();
}

void CZylContact::setTypeNotification(bool)
{
    ZYL_NOT_BUILT();
}

void CZylContact::allMessagesReaded()
{
    ZYL_NOT_BUILT();
}

bool CZylContact::isTyping()
{
    ZYL_NOT_BUILT();
}

void CZylContact::setAvatar(QString const&)
{
    ZYL_NOT_BUILT();
}

std::shared_ptr<CAvatarsRepository> CZylContact::avatars() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->_avatars() : std::shared_ptr<CAvatarsRepository>();
}

void CZylContact::notifyChangePersonalInfo()
{
    emit updateProperties();
}

void CZylContact::notifyContactListDataChange()
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        emit zylAccount->contactListDataChanged();
}

Ptr<defer::defer_base> CZylContact::setInfo(QHash<VCardKey, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

bool CZylContact::isInZylContactList() const
{
    ZYL_NOT_BUILT();
}

int CZylContact::messageCount() const
{
    return 0;
}

void CZylContact::setUserStatus(QString const&)
{
    ZYL_NOT_BUILT();
}

void CZylContact::setUserStatusText(QString const&)
{
    ZYL_NOT_BUILT();
}

void CZylContact::requestAutorize()
{
    ZYL_NOT_BUILT();
}

Ptr<CConversation> CZylContact::_defaultConversation() const
{
    return check_cast<CConversation>(m_defaultConversation.get());
}

void CZylContact::contactUpdateProperties()
{
    Ptr<CZylContact> const self = thisZylContact();
    updateGroups();
}

} // namespace NKernel
