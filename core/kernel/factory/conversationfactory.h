#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/iconversationfactory.h>
#include <zyl/kernel/imessagepool.h>

#include <QDateTime>

namespace NKernel {

class CMessagePool;

// Makes the kernel's conversations; its parent is the pool.
class CConversationFactory : public CSmartObjectEx<ISmartObject>, public virtual IConversationFactory
{
public:
    explicit CConversationFactory(Ptr<IMessagePool> const& a_pool);

    // The core's.
    Ptr<IAccountManager> accountManager() override;
    // The pool's parent.
    Ptr<IZylCore> core() override;

    Ptr<IConversation> create(QSet<Ptr<ITalker>> const& a_talkers) override;
    Ptr<IConversation> createImport(zyl::Conversation const& a_record) override;
    Ptr<IConversation> createArchived(QDateTime const& a_begin, QDateTime const& a_end);

private:
    Ptr<CMessagePool> pool();
};

} // namespace NKernel
