#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/italker.h>

// A message on a null base whose times, direction, type, texts and talkers
// the test sets.
class CFakeMessage : public CSmartObjectEx<ISmartObject>, public virtual IMessage
{
public:
    Ptr<IConversation> conversation() override { return Ptr<IConversation>(); }
    Ptr<IConversation const> conversation() const override { return Ptr<IConversation const>(); }
    Ptr<ITalker> from() override { return sender; }
    Ptr<ITalker const> from() const override { return sender; }
    Ptr<ITalker> to() override { return receiver; }
    Ptr<ITalker const> to() const override { return receiver; }
    QString type() const override { return kind; }
    QString text() const override { return plain; }
    QString formattedtext() const override { return formatted; }
    QDateTime createdDate() const override { return created; }
    QDateTime deliveredDate() const override { return created; }
    bool isIncoming() const override { return incoming; }
    bool isOutgoing() const override { return !incoming; }
    bool isArchived() const override { return false; }
    int size() const override { return plain.size(); }
    MessageFlags messageFlags() const override { return MessageFlags(); }
    bool delivered(bool) const override { return true; }
    QByteArray toMimeType(QString const&, QByteArray const&) override { return QByteArray(); }
    bool isReaded() const override { return true; }
    void setReaded() override { }
    quint64 index(CacheIndexType) const override { return 0; }
    void setIndex(CacheIndexType, quint64) override { }

    Ptr<ITalker> sender;
    Ptr<ITalker> receiver;
    QString kind = QStringLiteral("message");
    QString plain;
    QString formatted;
    QDateTime created;
    bool incoming = true;
};

// An incoming message from the talker to the account, created at the time,
// whose internal text is "<mm><p>" + the escaped text + "</p></mm>".
Ptr<IMessage> fakeIncoming(Ptr<ITalker> const& a_from, QString const& a_text, QDateTime const& a_created);
// An outgoing message to the talker.
Ptr<IMessage> fakeOutgoing(
    Ptr<ITalker> const& a_to, Ptr<ITalker> const& a_from, QString const& a_text, QDateTime const& a_created);
// The same with an internal text of the test's own.
Ptr<IMessage> fakeFormatted(Ptr<ITalker> const& a_from, QString const& a_formatted, QDateTime const& a_created);
