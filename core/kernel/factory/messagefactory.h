#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/imessagepool.h>

namespace NKernel {

class CMessagePool;

// Makes every message of the kernel and hands it to the pool, its parent.
class CMessageFactory : public CSmartObjectEx<ISmartObject>, public virtual IMessageFactory
{
    Q_OBJECT
public:
    explicit CMessageFactory(Ptr<IMessagePool> const& a_pool);

    // The core's.
    Ptr<IAccountManager> accountManager() override;
    // The pool's parent.
    Ptr<IZylCore> core() override;

    Ptr<IMessage> createIncoming(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
        QString const& a_formattedText, QString const& a_text, QDateTime const& a_created, bool a_delayed,
        CFlagsContainer const& a_flags) override;
    Ptr<IMessage> createIncoming(Ptr<IContact> const& a_contact, QString const& a_formattedText, QString const& a_text,
        QDateTime const& a_created, bool a_delayed, CFlagsContainer const& a_flags) override;
    Ptr<IMessage> createOutgoing(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
        QString const& a_formattedText, CreateMessageFlags const& a_options, CFlagsContainer const& a_flags) override;
    Ptr<IMessage> createOutgoing(Ptr<IContact> const& a_contact, QString const& a_formattedText,
        CreateMessageFlags const& a_options, CFlagsContainer const& a_flags) override;
    Ptr<IMessage> createOutgoing(Ptr<IZylContact> const& a_contact, Ptr<IConversation> const& a_conversation,
        QString const& a_formattedText, CreateMessageFlags const& a_options, CFlagsContainer const& a_flags) override;
    Ptr<IMessage> createOutgoing(Ptr<IZylContact> const& a_contact, QString const& a_formattedText,
        CreateMessageFlags a_options, CFlagsContainer const& a_flags) override;
    Ptr<IMessage> createArchived(Ptr<IConversation> const& a_conversation, Ptr<ITalker> const& a_from,
        Ptr<ITalker> const& a_to, QDateTime const& a_created, bool a_delivered, bool a_immediately,
        QDateTime const& a_deliveredDate, QString const& a_formattedText, QString const& a_text) override;
    Ptr<IMessage> createImport(zyl::Message const& a_record) override;
    Ptr<IMessage> createSimpleOutgoing(Ptr<IContact> const& a_contact, QString const& a_text) override;
    void resend(Ptr<IMessage> const& a_message) override;

private:
    Ptr<CMessagePool> pool();
};

} // namespace NKernel
