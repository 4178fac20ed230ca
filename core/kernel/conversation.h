#pragma once

#include "indexedobject.h"
#include "messagepool/messagepool.h"
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/italker.h>
#include <zyl/zylutils/counter.h>

#include <QDateTime>
#include <QSet>

namespace NKernel {

// One conversation: its protocol contacts, its times and its history ids.
// Its messages hold it; it holds no link to them.
class CConversation : public CSmartObjectEx<CMessagePool>,
                      public CIndexedObject,
                      public virtual IConversation,
                      public utils::Counter<CConversation>
{
public:
    // Imported, with both times.
    CConversation(Ptr<CMessagePool> const& a_pool, QDateTime const& a_begin, QDateTime const& a_end,
        QSet<Ptr<ITalker>> const& a_talkers);
    // Open.
    CConversation(Ptr<CMessagePool> const& a_pool, QDateTime const& a_begin, QSet<Ptr<ITalker>> const& a_talkers);
    ~CConversation() override;

    Ptr<IIterator<IMessage>> messagesIterator() override;
    Ptr<IIterator<ITalker>> talkersIterator() override;
    Ptr<IConstIterator<ITalker>> talkersIterator() const override;
    QDateTime begin() const override;
    QDateTime end() const override;
    void setEnd(QDateTime const& a_end);
    void finish() override;
    void addMessage(Ptr<IMessage> const& a_message) override;
    bool isFinished() override;
    bool isArchived() const override;
    // A new protocol contact joins and is announced through the pool.
    void addTalker(Ptr<ITalker> const& a_talker);
    Ptr<IMessagePool> pool();

private:
    QSet<Ptr<ITalker>> m_talkers;
    QDateTime m_begin;
    QDateTime m_end;
};

} // namespace NKernel
