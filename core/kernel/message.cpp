/*
 * Holds one message: its texts, talkers and times, and a word of bits for direction, delivery,
 * reading and sending. The constructors fix the direction. Live messages get their talkers
 * afterwards, and setConversation passes on whichever talkers are set at that moment, so setFrom
 * and setTo come first. Reading and exchange are reported to the pool together with the message
 * itself, and toMimeType turns the formatted text into bytes.
 */
#include "message.h"

#include "conversation.h"
#include "messagepool/messagepool.h"
#include "talkersmiles.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/italker.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/textconvertor/writers.h>

#include <QTextCodec>

namespace NKernel {

namespace {

int directionOf(bool a_incoming)
{
    return a_incoming ? IMessage::Incoming : IMessage::Outgoing;
}

// What a message counts beside its two texts.
constexpr int kMessageOverhead = 92;

// The text in the MIME kind; kinds other than these three stay as they are.
QString converted(QString const& a_mimeType, QString const& a_internal, textconvertor::CSmileConvertor const* a_smiles)
{
    // The comparison is exact, so "Text/Plain" or "text/plain; charset=utf-8" counts as another
    // kind and yields the internal text.
    if (a_mimeType == QLatin1String("text/plain"))
        return textconvertor::internalToPlain(a_internal, a_smiles);
    if (a_mimeType == QLatin1String("text/rtf"))
        return textconvertor::internalToRtf(a_internal, a_smiles);
    if (a_mimeType == QLatin1String("text/html"))
        return textconvertor::internalToHtml(a_internal, a_smiles);
    return a_internal;
}

} // namespace

// An account as the sender makes the message outgoing, any other talker makes it incoming. The
// delivery date is dropped for an undelivered message, whose deliveredDate is then null.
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
    // Masked because setDelivered fails on an undelivered message that is marked immediate: false
    // with true is passed on as false with false.
    setDelivered(a_delivered, a_delivered && a_immediately);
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
    , m_text(textconvertor::internalToPlain(a_formattedText, nullptr))
    , m_formattedText(a_formattedText)
{
}

CMessage::~CMessage() = default;

Ptr<CMessagePool> CMessage::_msgManager() const
{
    return m_pool;
}

// Clears both delivery bits first, so that one at most is set afterwards: true with true gives
// DeliveredImmediately, true with false DeliveredLater, false with false neither. The other bits
// of the state stay.
void CMessage::setDelivered(bool a_delivered, bool a_immediately)
{
    m_state &= ~(DeliveredImmediately | DeliveredLater);
    if (a_delivered)
        m_state |= a_immediately ? DeliveredImmediately : DeliveredLater;
    else if (a_immediately)
        ZYL_ASSERT_FAIL("!immediately");
}

void CMessage::init() { }

// Read from the parent, which setConversation sets; _conversation reads the member stored beside
// it.
Ptr<IConversation> CMessage::conversation()
{
    return check_cast<IConversation>(parent().get());
}

Ptr<IConversation const> CMessage::conversation() const
{
    return const_cast<CMessage*>(this)->conversation();
}

Ptr<ITalker> CMessage::from()
{
    return m_from;
}

Ptr<ITalker const> CMessage::from() const
{
    return m_from;
}

Ptr<ITalker> CMessage::to()
{
    return m_to;
}

Ptr<ITalker const> CMessage::to() const
{
    return m_to;
}

QString CMessage::type() const
{
    return QStringLiteral("text");
}

QString CMessage::text() const
{
    return m_text;
}

QString CMessage::formattedtext() const
{
    return m_formattedText;
}

QDateTime CMessage::createdDate() const
{
    return m_created;
}

QDateTime CMessage::deliveredDate() const
{
    return m_delivered;
}

bool CMessage::isIncoming() const
{
    return m_state & Incoming;
}

bool CMessage::isOutgoing() const
{
    return m_state & Outgoing;
}

// One non-zero history id is enough. The Archived bit of the state is not consulted here, but
// messageFlags reports it as well, so a message flagged and not yet indexed shows the flag while
// this returns false.
bool CMessage::isArchived() const
{
    return index(LocalIndex) != 0 || index(ServerIndex) != 0;
}

// The texts count in UTF-16 units, not bytes: two texts of 5 units each give 92 + 5 + 5 = 102.
int CMessage::size() const
{
    return kMessageOverhead + m_text.size() + m_formattedText.size();
}

IMessage::MessageFlags CMessage::messageFlags() const
{
    MessageFlags flags(m_state);
    if (isArchived())
        flags |= Archived;
    return flags;
}

bool CMessage::delivered(bool a_immediately) const
{
    // With true only an immediate delivery counts, with false either kind: a message delivered
    // later answers false to the first and true to the second.
    if (a_immediately)
        return m_state & DeliveredImmediately;
    return m_state & (DeliveredImmediately | DeliveredLater);
}

QByteArray CMessage::toMimeType(QString const& a_mimeType, QByteArray const& a_charset)
{
    QTextCodec* const codec = QTextCodec::codecForName(a_charset);
    // A charset name Qt does not know fails the assertion; it does not fall back to another codec.
    if (!codec)
        ZYL_ASSERT_FAIL("cdc");
    // A message without a recipient passes a null core, since m_to must not be dereferenced then.
    CTalkerSmiles const smiles(m_to ? m_to->core() : Ptr<IZylCore>(), m_to);
    QString const text = converted(a_mimeType, m_formattedText, smiles.convertor());
    LOG_TRACE << L"content: " << text.toStdWString() << L" for mime " << a_mimeType.toStdWString();
    // A text the charset cannot hold gives an empty array, so no substitute characters get into
    // the result.
    if (!codec->canEncode(text))
        return QByteArray();
    // No byte-order mark in front: protocols send the bytes as they are.
    return codec->makeEncoder(QTextCodec::IgnoreHeader)->fromUnicode(text);
}

bool CMessage::isReaded() const
{
    return m_state & Readed;
}

void CMessage::setReaded()
{
    // The bit is set before the pool is told, so the pool already sees the message as read. Each
    // call notifies the pool, even for a message read before.
    m_state |= Readed;
    m_pool->onMessageReaded(_this_ptr(this));
}

void CMessage::setFrom(Ptr<ITalker> const& a_from)
{
    m_from = a_from;
}

void CMessage::setTo(Ptr<ITalker> const& a_to)
{
    m_to = a_to;
}

void CMessage::setConversation(Ptr<CConversation> const& a_conversation)
{
    // The parent and the member are set before addMessage, so that conversation() and
    // _conversation() already give the right answer while the conversation takes the message in.
    setParent(a_conversation, true);
    m_conversation = a_conversation;
    a_conversation->addMessage(_this_ptr<IMessage>(this));
    a_conversation->addTalker(m_from);
    a_conversation->addTalker(m_to);
}

Ptr<CConversation> CMessage::_conversation() const
{
    return check_cast<CConversation>(m_conversation.get());
}

void CMessage::setDeliveredDate(QDateTime const& a_date)
{
    m_delivered = a_date;
}

void CMessage::setFlag(MessageFlag a_flag, bool a_on)
{
    // Changes just the given flag. Unlike setDelivered, it does not clear the other delivery bit.
    if (a_on)
        m_state |= a_flag;
    else
        m_state &= ~a_flag;
}

void CMessage::exchange(QString const& a_text)
{
    // The message's own texts are not changed here; the pool gets the text and the message side by
    // side.
    m_pool->onMessageExchange(a_text, _this_ptr<IMessage>(this));
}

} // namespace NKernel
