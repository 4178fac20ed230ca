#include "zylcontact.h"

#include "accountmanager.h"
#include "contact.h"
#include "conversation.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"

namespace NKernel {

CZylContact::CZylContact(Ptr<CZylAccount> const& a_zylAccount, QUuid const& a_uuid)
    : CZylContactNode(a_zylAccount)
    , m_uuid(a_uuid)
    , m_id(a_uuid.toString())
{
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

void CZylContact::init()
{
    ZYL_NOT_BUILT();
}

void CZylContact::signContactUpdateProperties(Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

void CZylContact::unsignContactUpdateProperties(Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CTalker>> CZylContact::allTalkers() const
{
    ZYL_NOT_BUILT();
}

bool CZylContact::isInContactList() const
{
    ZYL_NOT_BUILT();
}

bool CZylContact::isInZylAccount() const
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
}

Ptr<IIterator<ITalker>> CZylContact::talkersIterator()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<ITalker>> CZylContact::talkersIterator() const
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<IZylContactGroup>> CZylContact::groups()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IZylContactGroup>> CZylContact::groups() const
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IContact>> CZylContact::contactsIterator() const
{
    ZYL_NOT_BUILT();
}

Ptr<IConversation> CZylContact::defaultConversation()
{
    ZYL_NOT_BUILT();
}

void CZylContact::setDefaultConversation(Ptr<IConversation> const&)
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
}

void CZylContact::notifyChangePersonalInfo()
{
    ZYL_NOT_BUILT();
}

void CZylContact::notifyContactListDataChange()
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
}

void CZylContact::contactUpdateProperties()
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
