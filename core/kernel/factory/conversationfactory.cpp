#include "conversationfactory.h"

#include "conversation.h"
#include "messagepool/messagepool.h"
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>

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
    return _new_ptr<IConversation>(new CConversation(pool(), QDateTime::currentDateTime(), a_talkers));
}

Ptr<IConversation> CConversationFactory::createImport(zyl::Conversation const& a_record)
{
    QSet<Ptr<ITalker>> talkers;
    for (Buddy const& buddy : a_record.talkers) {
        Ptr<IZylAccount> const activeZylAccount = accountManager()->activeZylAccount();
        ZYL_ASSERT(activeZylAccount);
        // A talker the account cannot name would be a null member.
        if (Ptr<ITalker> const talker = activeZylAccount->talker(buddy, Buddy()))
            talkers.insert(talker);
    }
    Ptr<IConversation> const conversation
        = _new_ptr<IConversation>(new CConversation(pool(), a_record.dateStart, a_record.dateFinish, talkers));
    pool()->onCreatedImport(zyl::Conversation(conversation));
    return conversation;
}

Ptr<IConversation> CConversationFactory::createArchived(QDateTime const&, QDateTime const&)
{
    return {};
}

Ptr<CMessagePool> CConversationFactory::pool()
{
    return check_cast<CMessagePool>(parent());
}

} // namespace NKernel
