/*
 * Declares a message made locally from a contact and a text, to be passed wherever an IMessage is
 * taken. Its data members are const and filled by the constructor, so several holders can share
 * one object without its content changing under them.
 */
#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>

// A service line of a conversation view: a local message of type "status"
// about the contact, made now; it never reaches the pool or the history.
class CSpecialMessage : public CSmartObjectEx<ISmartObject>, public virtual IMessage
{
public:
    // The text is given out as it stands by both text() and formattedtext(), so it must suit both
    // uses.
    CSpecialMessage(Ptr<IContact> const& a_contact, QString const& a_text);

    // Null in both forms, so a caller must test it before use.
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
    virtual void setLocalArchiveId(unsigned int a_id);
    virtual unsigned int localArchiveId() const;
    virtual void setServerArchiveId(unsigned long long a_id);
    virtual unsigned long long serverArchiveId() const;
    QByteArray toMimeType(QString const& a_mimeType, QByteArray const& a_charset) override;
    bool isReaded() const override;
    void setReaded() override;
    quint64 index(CacheIndexType a_type) const override;
    void setIndex(CacheIndexType a_type, quint64 a_index) override;

    // type() returns this value; compare with it to tell service lines from other messages.
    static QString const statusType;

private:
    Ptr<IContact> const m_contact;
    QString const m_text;
    QDateTime const m_created;
};
