/*
 * Keeps a conversation's talkers, its begin and end times and its history ids, with the message
 * pool as parent. The end time doubles as the mark of a finished conversation, and the ids tell
 * whether it is archived. Talkers come in through a constructor, or one by one through addTalker,
 * which also tells the pool.
 */
#include "conversation.h"

#include <weftline/reference/iterator_impl.h>
#include <zyl/kernel/icontact.h>

namespace NKernel {

CConversation::CConversation(Ptr<CMessagePool> const& a_pool, QDateTime const& a_begin, QDateTime const& a_end,
    QSet<Ptr<ITalker>> const& a_talkers)
    : CSmartObjectEx<CMessagePool>(a_pool)
    , m_talkers(a_talkers)
    , m_begin(a_begin)
    , m_end(a_end)
{
}

// m_end stays a null QDateTime here, so isFinished answers false until setEnd gives a time.
CConversation::CConversation(
    Ptr<CMessagePool> const& a_pool, QDateTime const& a_begin, QSet<Ptr<ITalker>> const& a_talkers)
    : CSmartObjectEx<CMessagePool>(a_pool)
    , m_talkers(a_talkers)
    , m_begin(a_begin)
{
}

CConversation::~CConversation() = default;

Ptr<IIterator<IMessage>> CConversation::messagesIterator()
{
    // A conversation holds no link to its messages.
    return {};
}

Ptr<IIterator<ITalker>> CConversation::talkersIterator()
{
    return _new_ptr<IIterator<ITalker>>(new CIteratorPtr<ITalker, QSet<Ptr<ITalker>>>(m_talkers));
}

Ptr<IConstIterator<ITalker>> CConversation::talkersIterator() const
{
    return _new_ptr<IConstIterator<ITalker>>(new CConstIteratorPtr<ITalker, QSet<Ptr<ITalker>>>(m_talkers));
}

QDateTime CConversation::begin() const
{
    return m_begin;
}

QDateTime CConversation::end() const
{
    return m_end;
}

void CConversation::setEnd(QDateTime const& a_end)
{
    m_end = a_end;
}

// Nothing closes a live conversation.
void CConversation::finish() { }

// The message holds the conversation, not the other way round.
void CConversation::addMessage(Ptr<IMessage> const&) { }

bool CConversation::isFinished()
{
    return !m_end.isNull();
}

bool CConversation::isArchived() const
{
    // Zero stands for no id, and either id is enough: a local id of 0 with a server id of 7
    // already counts as archived.
    return index(LocalIndex) != 0 || index(ServerIndex) != 0;
}

void CConversation::addTalker(Ptr<ITalker> const& a_talker)
{
    // Only protocol contacts are members; the user's own accounts are not.
    if (!dyn_cast<IContact>(a_talker) || m_talkers.contains(a_talker))
        return;
    // Inserted first, so the member set already holds the talker when the pool is told.
    m_talkers.insert(a_talker);
    pool()->addTalkerToConversation(_this_ptr<IConversation>(this), a_talker);
}

Ptr<IMessagePool> CConversation::pool()
{
    return check_cast<IMessagePool>(parent());
}

} // namespace NKernel
