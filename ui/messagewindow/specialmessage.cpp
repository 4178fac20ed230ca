/*
 * Answers the message interface with fixed values around three things kept from construction: the
 * contact, the text and the time. The message poses as incoming, already delivered and already
 * read, with no conversation and no receiver. The setters discard what they are given, so the
 * object does not change after it is made.
 */
#include "specialmessage.h"

#include <weftline/application/wall_clock.h>
#include <zyl/kernel/iconversation.h>

QString const CSpecialMessage::statusType = QStringLiteral("status");

CSpecialMessage::CSpecialMessage(Ptr<IContact> const& a_contact, QString const& a_text)
    : m_contact(a_contact)
    , m_text(a_text)
    , m_created(timeSeam::currentDateTime())
{
}

Ptr<IConversation> CSpecialMessage::conversation()
{
    return Ptr<IConversation>();
}

Ptr<IConversation const> CSpecialMessage::conversation() const
{
    return Ptr<IConversation const>();
}

// The contact the line is about stands as its sender.
Ptr<ITalker> CSpecialMessage::from()
{
    return m_contact;
}

Ptr<ITalker const> CSpecialMessage::from() const
{
    return m_contact;
}

Ptr<ITalker> CSpecialMessage::to()
{
    return Ptr<ITalker>();
}

Ptr<ITalker const> CSpecialMessage::to() const
{
    return Ptr<ITalker const>();
}

QString CSpecialMessage::type() const
{
    return statusType;
}

QString CSpecialMessage::text() const
{
    return m_text;
}

QString CSpecialMessage::formattedtext() const
{
    return m_text;
}

QDateTime CSpecialMessage::createdDate() const
{
    return m_created;
}

// Equal to the creation time, as a local line has no delivery of its own.
QDateTime CSpecialMessage::deliveredDate() const
{
    return m_created;
}

bool CSpecialMessage::isIncoming() const
{
    return true;
}

bool CSpecialMessage::isOutgoing() const
{
    return false;
}

bool CSpecialMessage::isArchived() const
{
    return false;
}

int CSpecialMessage::size() const
{
    return 4;
}

IMessage::MessageFlags CSpecialMessage::messageFlags() const
{
    return MessageFlags();
}

bool CSpecialMessage::delivered(bool) const
{
    return true;
}

// The id is dropped, so localArchiveId() stays 0 whatever was set.
void CSpecialMessage::setLocalArchiveId(unsigned int) { }

unsigned int CSpecialMessage::localArchiveId() const
{
    return 0;
}

void CSpecialMessage::setServerArchiveId(unsigned long long) { }

unsigned long long CSpecialMessage::serverArchiveId() const
{
    return 0;
}

QByteArray CSpecialMessage::toMimeType(QString const&, QByteArray const&)
{
    return QByteArray();
}

bool CSpecialMessage::isReaded() const
{
    return true;
}

void CSpecialMessage::setReaded() { }

// Zero for every index type, even after setIndex().
quint64 CSpecialMessage::index(CacheIndexType) const
{
    return 0;
}

void CSpecialMessage::setIndex(CacheIndexType, quint64) { }
