/*
 * Builds messages and requests and announces them to the pool, which is the factory's parent. The
 * incoming and outgoing overloads narrow down to one private create: a merged contact is replaced
 * by its default protocol contact, and a conversation not given is taken from the merged contact.
 * Archived and imported messages bring both talkers and their own delivery data instead, and the
 * kinds of request share one template. New objects are constructed, initialized and filled before
 * the pool hears of them. A simple outgoing message is handed to its contact instead.
 */
#include "messagefactory.h"

#include "contact.h"
#include "conversation.h"
#include "message.h"
#include "messagepool/messagepool.h"
#include "request.h"
#include "talkersmiles.h"
#include "zylcontact.h"
#include <weftline/reference/asserter.h>
#include <weftline/sequence/check_exception.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/textconvertor/readers.h>
#include <zyl/textconvertor/writers.h>

namespace NKernel {

namespace {

// The opening of a message in the internal format.
QLatin1String const kInternalOpening("<mm");

// Requests pass both their times through here, so neither reaches the constructor null.
QDateTime nowIfNull(QDateTime const& a_time)
{
    return a_time.isNull() ? QDateTime::currentDateTime() : a_time;
}

} // namespace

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

Ptr<IMessage> CMessageFactory::createIncoming(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
    QString const& a_formattedText, QString const& a_text, QDateTime const& a_created, bool a_delayed,
    CFlagsContainer const& a_flags)
{
    // The empty options make create set the Immediately and Direct flags to false.
    return create(a_contact, a_conversation, a_formattedText, a_text, true, a_created, a_delayed, {}, a_flags);
}

Ptr<IMessage> CMessageFactory::createIncoming(Ptr<IContact> const& a_contact, QString const& a_formattedText,
    QString const& a_text, QDateTime const& a_created, bool a_delayed, CFlagsContainer const& a_flags)
{
    return createIncoming(
        a_contact, defaultConversationOf(a_contact), a_formattedText, a_text, a_created, a_delayed, a_flags);
}

Ptr<IMessage> CMessageFactory::createOutgoing(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
    QString const& a_formattedText, CreateMessageFlags const& a_options, CFlagsContainer const& a_flags)
{
    // The plain text is left empty on purpose: create then derives it from the formatted text.
    return create(a_contact, a_conversation, a_formattedText, QString(), false, QDateTime::currentDateTime(), false,
        a_options, a_flags);
}

Ptr<IMessage> CMessageFactory::createOutgoing(Ptr<IContact> const& a_contact, QString const& a_formattedText,
    CreateMessageFlags const& a_options, CFlagsContainer const& a_flags)
{
    return createOutgoing(a_contact, defaultConversationOf(a_contact), a_formattedText, a_options, a_flags);
}

Ptr<IMessage> CMessageFactory::createOutgoing(Ptr<IZylContact> const& a_contact,
    Ptr<IConversation> const& a_conversation, QString const& a_formattedText, CreateMessageFlags const& a_options,
    CFlagsContainer const& a_flags)
{
    return createOutgoing(defaultContactOf(a_contact), a_conversation, a_formattedText, a_options, a_flags);
}

Ptr<IMessage> CMessageFactory::createOutgoing(Ptr<IZylContact> const& a_contact, QString const& a_formattedText,
    CreateMessageFlags a_options, CFlagsContainer const& a_flags)
{
    return createOutgoing(defaultContactOf(a_contact), a_formattedText, a_options, a_flags);
}

Ptr<IMessage> CMessageFactory::createArchived(Ptr<IConversation> const& a_conversation, Ptr<ITalker> const& a_from,
    Ptr<ITalker> const& a_to, QDateTime const& a_created, bool a_delivered, bool a_immediately,
    QDateTime const& a_deliveredDate, QString const& a_formattedText, QString const& a_text)
{
    // Only the formatted text goes through archivedText; the plain text is stored as given.
    Ptr<CMessage> const message = _new_ptr(new CMessage(pool(), a_from, a_to, a_created, a_delivered, a_immediately,
        a_deliveredDate, archivedText(a_formattedText, a_text, a_from, a_to), a_text));
    message->init();
    if (Ptr<CConversation> const conversation = check_cast<CConversation>(a_conversation.get()))
        message->setConversation(conversation);
    // Made for the history's view: the pool leaves it alone.
    message->setFlag(IMessage::Archived, true);
    // The conversation and the Archived flag are already in place when the pool is told.
    pool()->onMessageCreated(message);
    return message;
}

Ptr<IMessage> CMessageFactory::createImport(zyl::Message const& a_record)
{
    // The conversation has to exist as an object before its messages are imported, since nothing
    // here makes one from the record.
    ZYL_ASSERT(a_record.conversation.object);
    Ptr<IZylAccount> const zylAccount = accountManager()->activeZylAccount();
    ZYL_ASSERT(zylAccount);
    // Each side is looked up together with its counterpart, so the two arguments swap places
    // between the calls.
    Ptr<ITalker> const sender = zylAccount->talker(a_record.from, a_record.to);
    Ptr<ITalker> const receiver = zylAccount->talker(a_record.to, a_record.from);
    ZYL_ASSERT((sender) && (receiver));

    // Reverses deliveryState of the exchange records: -1 gives not delivered, 0 gives delivered
    // but not immediately, with a null date, and 1700000000 gives delivered immediately, with that
    // second as the date.
    bool const delivered = a_record.delivered != -1;
    bool const immediately = delivered && a_record.delivered != 0;
    QDateTime const deliveredDate = immediately ? QDateTime::fromSecsSinceEpoch(a_record.delivered) : QDateTime();
    Ptr<CMessage> const message = _new_ptr(
        new CMessage(pool(), sender, receiver, QDateTime::fromSecsSinceEpoch(a_record.time), delivered, immediately,
            deliveredDate, archivedText(a_record.formattedText, a_record.text, sender, receiver), a_record.text));
    message->init();
    message->setConversation(check_cast<CConversation>(a_record.conversation.object));

    // The record is const, so a copy carries the new message to the pool along with the imported
    // fields.
    zyl::Message announced = a_record;
    announced.object = message;
    pool()->onCreatedImport(announced);
    return message;
}

Ptr<IMessage> CMessageFactory::createSimpleOutgoing(Ptr<IContact> const& a_contact, QString const& a_text)
{
    Ptr<CContact> const contact = check_cast<CContact>(a_contact);
    CTalkerSmiles const smiles(core(), contact);
    Ptr<CMessage> const message
        = _new_ptr(new CMessage(pool(), textconvertor::plainToInternal(a_text, smiles.convertor()), false));
    message->init();
    // The contact takes over from here: this method sets no talkers and no conversation, and makes
    // no announcement itself.
    contact->sendMessage(message);
    return message;
}

void CMessageFactory::resend(Ptr<IMessage> const& a_message)
{
    // Sends an existing message through the same announcement as a new one, without making another
    // object.
    pool()->onMessageCreated(check_cast<CMessage>(a_message));
}

Ptr<CRequest> CMessageFactory::_createRequest(QString const& a_text, Ptr<CContact> const& a_from, bool a_delivered,
    IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created, QDateTime const& a_deliveredDate)
{
    return createRequest<CRequest>(a_text, a_from, a_delivered, a_request, a_immediately, a_created, a_deliveredDate);
}

Ptr<CRequest> CMessageFactory::_createIncomingAuthorizeRequest(QString const& a_text, Ptr<CContact> const& a_from,
    IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created, QDateTime const& a_deliveredDate)
{
    // The empty conversation only selects the other overload, which ignores it.
    return _createIncomingAuthorizeRequest(
        Ptr<CConversation>(), a_request, a_text, a_from, a_immediately, a_created, a_deliveredDate);
}

Ptr<CRequest> CMessageFactory::_createIncomingAuthorizeRequest(Ptr<CConversation> const&, IConnectionRequest* a_request,
    QString const& a_text, Ptr<CContact> const& a_from, bool a_immediately, QDateTime const& a_created,
    QDateTime const& a_deliveredDate)
{
    ZYL_ASSERT(a_from);
    // An incoming request has by its nature arrived, so delivered is fixed to true.
    return createRequest<CAuthorizeRequest>(a_text, a_from, true, a_request, a_immediately, a_created, a_deliveredDate);
}

Ptr<CRequest> CMessageFactory::_createFilesRequest(QString const& a_text, Ptr<CContact> const& a_from, bool a_delivered,
    IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created, QDateTime const& a_deliveredDate)
{
    return createRequest<CFilesRequest>(
        a_text, a_from, a_delivered, a_request, a_immediately, a_created, a_deliveredDate);
}

Ptr<IMessage> CMessageFactory::create(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
    QString const& a_formattedText, QString const& a_text, bool a_incoming, QDateTime const& a_created, bool a_delayed,
    CreateMessageFlags a_options, CFlagsContainer const& a_flags)
{
    ZYL_ASSERT(a_contact);
    QString text = a_text;
    // Covers outgoing messages and incoming ones that came without plain text. Nothing is derived
    // the other way: a message given only plain text keeps its formatted text as it came.
    if (text.isEmpty()) {
        CTalkerSmiles const smiles(core(), a_contact);
        text = textconvertor::internalToPlain(a_formattedText, smiles.convertor());
    }
    Ptr<CConversation> const conversation = check_cast<CConversation>(a_conversation.get());

    Ptr<CMessage> const message = _new_ptr(new CMessage(pool(), a_formattedText, text, a_incoming, a_created));
    message->init();
    if (conversation)
        message->setConversation(conversation);
    message->setFlag(IMessage::Immediately, a_options.testFlag(SendImmediately));
    message->setFlag(IMessage::Direct, a_options.testFlag(SendDirect));

    Ptr<ITalker> const account = a_contact->account();
    // The contact stands at one end and its account at the other; the direction decides which of
    // them is the sender.
    if (a_incoming) {
        message->setFrom(a_contact);
        message->setTo(account);
        // A delayed message counts as delivered but not immediately, and gets no delivery date.
        // One that came at once is stamped with the present time, which may be later than its
        // creation time.
        message->setDelivered(true, !a_delayed);
        if (!a_delayed)
            message->setDeliveredDate(QDateTime::currentDateTime());
    } else {
        message->setTo(a_contact);
        message->setFrom(account);
    }

    if (!a_flags.isEmpty()) {
        // This is a reference to the message's own container, so the given flags join those set
        // above instead of replacing them. The change is notified once, after the last insert.
        CFlagsContainer& flags = message->flags();
        for (QString const& flag : a_flags)
            flags.insert(flag);
        flags.notifyChange();
    }
    // Comes last, so that the pool gets the message with its talkers, conversation and flags set.
    pool()->onMessageCreated(message);
    return message;
}

Ptr<IConversation> CMessageFactory::defaultConversationOf(Ptr<IContact> const& a_contact)
{
    // A contact that belongs to no merged contact has no default conversation, and the null result
    // makes create leave the message without one.
    Ptr<CZylContact> const zylContact = check_cast<CContact>(a_contact)->_zylContact();
    return zylContact ? zylContact->_defaultConversation() : Ptr<CConversation>();
}

Ptr<IContact> CMessageFactory::defaultContactOf(Ptr<IZylContact> const& a_contact)
{
    // A merged contact cannot carry a message itself; one of its protocol contacts must. The check
    // below keeps a null contact from reaching create.
    Ptr<IContact> const contact = check_cast<IContact>(a_contact->defaultChild(false).get());
    if (!contact)
        throw new CCheckException(tr("Контакт по умолчанию не найден"));
    return contact;
}

QString CMessageFactory::archivedText(
    QString const& a_formattedText, QString const& a_text, Ptr<ITalker> const& a_from, Ptr<ITalker> const& a_to)
{
    // A text with the internal opening is kept as it is. Any other, say a bare hello or an empty
    // string, is dropped, and the plain text is converted in its place.
    if (a_formattedText.startsWith(kInternalOpening))
        return a_formattedText;
    // Smiles are looked up for the contact's side of the message: the receiver if that is a
    // contact, as in an outgoing message, or else the sender.
    CTalkerSmiles const smiles(core(), dyn_cast<IContact>(a_to) ? a_to : a_from);
    return textconvertor::plainToInternal(a_text, smiles.convertor());
}

// Request is the concrete class to make, and its constructor must take these eight arguments in
// this order. The result is held as a CRequest, so callers get one type whatever the kind.
template <class Request>
Ptr<CRequest> CMessageFactory::createRequest(QString const& a_text, Ptr<CContact> const& a_from, bool a_delivered,
    IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created, QDateTime const& a_deliveredDate)
{
    Ptr<CRequest> const request = _new_ptr<CRequest>(new Request(pool(), a_text, a_from, a_delivered, a_request,
        a_immediately, nowIfNull(a_created), nowIfNull(a_deliveredDate)));
    // Initialized before the pool is told, as messages are, but announced through a call of its
    // own.
    request->init();
    pool()->onRequestCreated(request);
    return request;
}

Ptr<CMessagePool> CMessageFactory::pool()
{
    return check_cast<CMessagePool>(parent());
}

} // namespace NKernel
