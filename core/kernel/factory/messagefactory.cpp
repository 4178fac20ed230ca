#include "messagefactory.h"

#include "messagepool/messagepool.h"
#include "notbuilt.h"
#include <zyl/kernel/iaccountmanager.h>

namespace NKernel {

CMessageFactory::CMessageFactory(Ptr<IMessagePool> const& a_pool)
    : CSmartObjectEx<ISmartObject>(a_pool)
{
}

Ptr<IAccountManager> CMessageFactory::accountManager()
{
    return core()->accountManager();
}

Ptr<IZylCore> CMessageFactory::core()
{
    return check_cast<IZylCore>(pool()->parent());
}

Ptr<IMessage> CMessageFactory::createIncoming(Ptr<IContact> const&, Ptr<IConversation> const&, QString const&,
    QString const&, QDateTime const&, bool, CFlagsContainer const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createIncoming(
    Ptr<IContact> const&, QString const&, QString const&, QDateTime const&, bool, CFlagsContainer const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createOutgoing(
    Ptr<IContact> const&, Ptr<IConversation> const&, QString const&, CreateMessageFlags const&, CFlagsContainer const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createOutgoing(
    Ptr<IContact> const&, QString const&, CreateMessageFlags const&, CFlagsContainer const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createOutgoing(Ptr<IZylContact> const&, Ptr<IConversation> const&, QString const&,
    CreateMessageFlags const&, CFlagsContainer const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createOutgoing(
    Ptr<IZylContact> const&, QString const&, CreateMessageFlags, CFlagsContainer const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createArchived(Ptr<IConversation> const&, Ptr<ITalker> const&, Ptr<ITalker> const&,
    QDateTime const&, bool, bool, QDateTime const&, QString const&, QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createImport(zyl::Message const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IMessage> CMessageFactory::createSimpleOutgoing(Ptr<IContact> const&, QString const&)
{
    ZYL_NOT_BUILT();
}

void CMessageFactory::resend(Ptr<IMessage> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CMessagePool> CMessageFactory::pool()
{
    return check_cast<CMessagePool>(parent());
}

} // namespace NKernel
