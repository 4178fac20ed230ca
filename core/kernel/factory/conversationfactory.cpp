/*
 * Makes open conversations that begin now and belong to the pool, which is also this factory's
 * parent. The core and its account manager are reached through that pool, so the pool must have a
 * core as its own parent.
 */
#include "conversationfactory.h"

#include "conversation.h"
#include "messagepool/messagepool.h"
#include "notbuilt.h"
#include <zyl/kernel/iaccountmanager.h>

namespace NKernel {

CConversationFactory::CConversationFactory(Ptr<IMessagePool> const& a_pool)
    : CSmartObjectEx<ISmartObject>(a_pool)
{
}

Ptr<IAccountManager> CConversationFactory::accountManager()
{
    return core()->accountManager();
}

Ptr<IZylCore> CConversationFactory::core()
{
    return check_cast<IZylCore>(pool()->parent());
}

Ptr<IConversation> CConversationFactory::create(QSet<Ptr<ITalker>> const& a_talkers)
{
    // The constructor without an end time is chosen, so the conversation starts unfinished.
    return _new_ptr<IConversation>(new CConversation(pool(), QDateTime::currentDateTime(), a_talkers));
}

Ptr<IConversation> CConversationFactory::createImport(zyl::Conversation const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IConversation> CConversationFactory::createArchived(QDateTime const&, QDateTime const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CMessagePool> CConversationFactory::pool()
{
    return check_cast<CMessagePool>(parent());
}

} // namespace NKernel
