#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/protocol/protocolrecords.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>

class ITalker;

// A request for stored conversations and messages of some talkers. The
// caller configures it, calls process() once and reads the results from the
// Qt signals of getQObject(): message(MessagePtr), conversation(ConversationPtr),
// highlight(QString), progress() and error(). The counters draw the progress.
class IHistoryQuery : public virtual ISmartObject
{
public:
    virtual void addTalker(Ptr<ITalker> const& a_talker) = 0;
    virtual void addTalker(Buddy const& a_buddy) = 0;
    virtual void setPeriod(QDateTime const& a_from, QDateTime const& a_to) = 0;
    virtual void setPattern(QString const& a_pattern) = 0;
    // 1 or more limits the conversation look-ups; anything else means none.
    virtual void setLast(int a_last) = 0;
    virtual void process() = 0;

    virtual bool requestingConversation() const = 0;
    virtual bool requestedAllConversation() const = 0;
    virtual int numberOfRequestedConversation() const = 0;
    virtual int numberOfReceivedConversation() const = 0;
    virtual bool requestingMesasges() const = 0;
    virtual bool requestedAllMessages() const = 0;
    virtual int numberOfRequestedMessages() const = 0;
    virtual int numberOfReceivedMessages() const = 0;
};

using HistoryQueryPtr = Ptr<IHistoryQuery>;
Q_DECLARE_METATYPE(HistoryQueryPtr)
