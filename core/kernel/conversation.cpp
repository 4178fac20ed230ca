#include "conversation.h"

#include "notbuilt.h"

namespace NKernel {

CConversation::CConversation(Ptr<CMessagePool> const& a_pool, QDateTime const& a_begin, QDateTime const& a_end,
    QSet<Ptr<ITalker>> const& a_talkers)
    : CSmartObjectEx<CMessagePool>(a_pool)
    , m_talkers(a_talkers)
    , m_begin(a_begin)
    , m_end(a_end)
{
}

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
    ZYL_NOT_BUILT();
}

Ptr<IIterator<ITalker>> CConversation::talkersIterator()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<ITalker>> CConversation::talkersIterator() const
{
    ZYL_NOT_BUILT();
}

QDateTime CConversation::begin() const
{
    ZYL_NOT_BUILT();
}

QDateTime CConversation::end() const
{
    ZYL_NOT_BUILT();
}

void CConversation::setEnd(QDateTime const&)
{
    ZYL_NOT_BUILT();
}

void CConversation::finish()
{
    ZYL_NOT_BUILT();
}

void CConversation::addMessage(Ptr<IMessage> const&)
{
    ZYL_NOT_BUILT();
}

bool CConversation::isFinished()
{
    ZYL_NOT_BUILT();
}

bool CConversation::isArchived() const
{
    ZYL_NOT_BUILT();
}

void CConversation::addTalker(Ptr<ITalker> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessagePool> CConversation::pool()
{
    return check_cast<IMessagePool>(parent());
}

} // namespace NKernel
