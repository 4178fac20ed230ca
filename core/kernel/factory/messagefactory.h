#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/imessagepool.h>

#include <QDateTime>
#include <QString>

class IConnectionRequest;

namespace NKernel {

class CAuthorizeRequest;
class CContact;
class CConversation;
class CFilesRequest;
class CMessagePool;
class CRequest;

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

    // The plug-ins' requests, as incoming messages of their contact; null
    // times become the current time.
    Ptr<CRequest> _createRequest(QString const& a_text, Ptr<CContact> const& a_from, bool a_delivered,
        IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created,
        QDateTime const& a_deliveredDate);
    Ptr<CRequest> _createIncomingAuthorizeRequest(QString const& a_text, Ptr<CContact> const& a_from,
        IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created,
        QDateTime const& a_deliveredDate);
    // The conversation is not used.
    Ptr<CRequest> _createIncomingAuthorizeRequest(Ptr<CConversation> const& a_conversation,
        IConnectionRequest* a_request, QString const& a_text, Ptr<CContact> const& a_from, bool a_immediately,
        QDateTime const& a_created, QDateTime const& a_deliveredDate);
    Ptr<CRequest> _createFilesRequest(QString const& a_text, Ptr<CContact> const& a_from, bool a_delivered,
        IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created,
        QDateTime const& a_deliveredDate);

private:
    // The common maker of the live incoming and outgoing messages.
    Ptr<IMessage> create(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
        QString const& a_formattedText, QString const& a_text, bool a_incoming, QDateTime const& a_created,
        bool a_delayed, CreateMessageFlags a_options, CFlagsContainer const& a_flags);
    // The default conversation of the contact's Zyl contact, or null.
    static Ptr<IConversation> defaultConversationOf(Ptr<IContact> const& a_contact);
    // The Zyl contact's default protocol contact; throws when it has none.
    static Ptr<IContact> defaultContactOf(Ptr<IZylContact> const& a_contact);
    // A stored formatted text stays; otherwise it is read from the plain
    // text with the smiles of the receiver, or of the sender when the
    // receiver is no protocol contact.
    QString archivedText(
        QString const& a_formattedText, QString const& a_text, Ptr<ITalker> const& a_from, Ptr<ITalker> const& a_to);
    template <class Request>
    Ptr<CRequest> createRequest(QString const& a_text, Ptr<CContact> const& a_from, bool a_delivered,
        IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created,
        QDateTime const& a_deliveredDate);
    Ptr<CMessagePool> pool();
};

} // namespace NKernel
