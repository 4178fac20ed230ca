#pragma once

#include "indexedobject.h"
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/imessage.h>
#include <zyl/zylutils/counter.h>

#include <QDateTime>
#include <QString>

namespace NKernel {

class CConversation;
class CMessagePool;

// One message of a conversation: its texts, talkers, times and its state
// word. It keeps its pool, talkers and conversation alive.
class CMessage : public CSmartObjectEx<ISmartObject>,
                 public virtual IMessage,
                 public virtual CIndexedObject,
                 public utils::Counter<CMessage>
{
public:
    // Archived, imported and request messages: the direction follows the
    // sender.
    CMessage(Ptr<CMessagePool> const& a_pool, Ptr<ITalker> const& a_from, Ptr<ITalker> const& a_to,
        QDateTime const& a_created, bool a_delivered, bool a_immediately, QDateTime const& a_deliveredDate,
        QString const& a_formattedText, QString const& a_text);
    // Live messages, whose talkers the factory sets afterwards.
    CMessage(Ptr<CMessagePool> const& a_pool, QString const& a_formattedText, QString const& a_text, bool a_incoming,
        QDateTime const& a_created);
    // Simple outgoing messages, made now; the plain text is derived.
    CMessage(Ptr<CMessagePool> const& a_pool, QString const& a_formattedText, bool a_incoming);
    ~CMessage() override;

    void init();

    Ptr<IConversation> conversation() override;
    Ptr<IConversation const> conversation() const override;
    Ptr<ITalker> from() override;
    Ptr<ITalker const> from() const override;
    Ptr<ITalker> to() override;
    Ptr<ITalker const> to() const override;
    QString type() const override;
    QString text() const override;
    QString formattedtext() const override;
    QDateTime createdDate() const override;
    QDateTime deliveredDate() const override;
    bool isIncoming() const override;
    bool isOutgoing() const override;
    bool isArchived() const override;
    int size() const override;
    MessageFlags messageFlags() const override;
    bool delivered(bool a_immediately) const override;
    QByteArray toMimeType(QString const& a_mimeType, QByteArray const& a_charset) override;
    bool isReaded() const override;
    void setReaded() override;

    void setFrom(Ptr<ITalker> const& a_from);
    void setTo(Ptr<ITalker> const& a_to);
    void setConversation(Ptr<CConversation> const& a_conversation);
    Ptr<CConversation> _conversation() const;
    Ptr<CMessagePool> _msgManager() const;
    void setDelivered(bool a_delivered, bool a_immediately);
    void setDeliveredDate(QDateTime const& a_date);
    // The send bits the factory and the pool keep: Archived, SendFailed,
    // Undelivered, Immediately, Direct, and DeliveredImmediately on a
    // confirmed send.
    void setFlag(MessageFlag a_flag, bool a_on);
    // Hands the message with the text to the pool's exchange.
    void exchange(QString const& a_text);

private:
    Ptr<IConversation> m_conversation;
    Ptr<CMessagePool> m_pool;
    int m_state;
    Ptr<ITalker> m_from;
    Ptr<ITalker> m_to;
    QDateTime m_created;
    QDateTime m_delivered;
    QString m_text;
    QString m_formattedText;
};

} // namespace NKernel
