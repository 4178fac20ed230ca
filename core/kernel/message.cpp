#include "message.h"

#include "conversation.h"
#include "messagepool/messagepool.h"
#include "notbuilt.h"
#include <zyl/kernel/iaccount.h>

namespace NKernel {

namespace {

int directionOf(bool a_incoming)
{
    return a_incoming ? IMessage::Incoming : IMessage::Outgoing;
}

} // namespace

CMessage::CMessage(Ptr<CMessagePool> const& a_pool, Ptr<ITalker> const& a_from, Ptr<ITalker> const& a_to,
    QDateTime const& a_created, bool a_delivered, bool a_immediately, QDateTime const& a_deliveredDate,
    QString const& a_formattedText, QString const& a_text)
    : m_pool(a_pool)
    , m_state(directionOf(!dyn_cast<IAccount>(a_from)))
    , m_from(a_from)
    , m_to(a_to)
    , m_created(a_created)
    , m_delivered(a_delivered ? a_deliveredDate : QDateTime())
    , m_text(a_text)
    , m_formattedText(a_formattedText)
{
    setDelivered(a_delivered, a_immediately);
}

CMessage::CMessage(Ptr<CMessagePool> const& a_pool, QString const& a_formattedText, QString const& a_text,
    bool a_incoming, QDateTime const& a_created)
    : m_pool(a_pool)
    , m_state(directionOf(a_incoming))
    , m_created(a_created)
    , m_text(a_text)
    , m_formattedText(a_formattedText)
{
}

CMessage::CMessage(Ptr<CMessagePool> const& a_pool, QString const& a_formattedText, bool a_incoming)
    : m_pool(a_pool)
    , m_state(directionOf(a_incoming))
    , m_created(QDateTime::currentDateTime())
    , m_formattedText(a_formattedText)
{
    // The plain text comes from the text writer.
    ZYL_NOT_BUILT();
}

CMessage::~CMessage() = default;

Ptr<CMessagePool> CMessage::_msgManager() const
{
    return m_pool;
}

void CMessage::setDelivered(bool a_delivered, bool a_immediately)
{
    m_state &= ~(DeliveredImmediately | DeliveredLater);
    if (a_delivered)
        m_state |= a_immediately ? DeliveredImmediately : DeliveredLater;
}

void CMessage::init()
{
    ZYL_NOT_BUILT();
}

Ptr<IConversation> CMessage::conversation()
{
    ZYL_NOT_BUILT();
}

Ptr<IConversation const> CMessage::conversation() const
{
    ZYL_NOT_BUILT();
}

Ptr<ITalker> CMessage::from()
{
    ZYL_NOT_BUILT();
}

Ptr<ITalker const> CMessage::from() const
{
    ZYL_NOT_BUILT();
}

Ptr<ITalker> CMessage::to()
{
    ZYL_NOT_BUILT();
}

Ptr<ITalker const> CMessage::to() const
{
    ZYL_NOT_BUILT();
}

QString CMessage::type() const
{
    ZYL_NOT_BUILT();
}

QString CMessage::text() const
{
    ZYL_NOT_BUILT();
}

QString CMessage::formattedtext() const
{
    ZYL_NOT_BUILT();
}

QDateTime CMessage::createdDate() const
{
    ZYL_NOT_BUILT();
}

QDateTime CMessage::deliveredDate() const
{
    ZYL_NOT_BUILT();
}

bool CMessage::isIncoming() const
{
    ZYL_NOT_BUILT();
}

bool CMessage::isOutgoing() const
{
    ZYL_NOT_BUILT();
}

bool CMessage::isArchived() const
{
    ZYL_NOT_BUILT();
}

int CMessage::size() const
{
    ZYL_NOT_BUILT();
}

IMessage::MessageFlags CMessage::messageFlags() const
{
    ZYL_NOT_BUILT();
}

bool CMessage::delivered(bool) const
{
    ZYL_NOT_BUILT();
}

QByteArray CMessage::toMimeType(QString const&, QByteArray const&)
{
    ZYL_NOT_BUILT();
}

bool CMessage::isReaded() const
{
    ZYL_NOT_BUILT();
}

void CMessage::setReaded()
{
    ZYL_NOT_BUILT();
}

void CMessage::setFrom(Ptr<ITalker> const&)
{
    ZYL_NOT_BUILT();
}

void CMessage::setTo(Ptr<ITalker> const&)
{
    ZYL_NOT_BUILT();
}

void CMessage::setConversation(Ptr<CConversation> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CConversation> CMessage::_conversation() const
{
    ZYL_NOT_BUILT();
}

void CMessage::setDeliveredDate(QDateTime const&)
{
    ZYL_NOT_BUILT();
}

void CMessage::exchange(QString const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
