/*
 * Takes what a protocol connection reports about other users and passes it into the kernel. The
 * callbacks for messages, requests, typing notices and found contacts get a uin, drop the event
 * with an error log if that uin is empty, and turn it into a contact. From there a message or
 * request goes to the message factory, while typing state and protocol info are stored on the
 * contact. contactInfo runs the other way and hands stored info back to its caller. m_inSearch is
 * shared state: beginSearch and endSearch switch it, and onContactFound reads it to decide whether
 * a contact also belongs in the search results.
 */
#include "account/connectionreader.h"

#include "account.h"
#include "account/readerguard.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/messagefactory.h"
#include "messagepool/messagepool.h"
#include "request.h"
#include "searchresults.h"
#include "talkersmiles.h"
#include "zylaccount.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/textconvertor/readers.h>
#include <zyl/textconvertor/writers.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTextCodec>

namespace NKernel {

namespace {

// How a request of the plug-in becomes a request message.
enum class EReaderRequestKind
{
    Authorization,
    Files,
    // Any request type without a case of its own in readerRequestRow lands here.
    Other,
};

// Pairs the kind, which picks the factory call in onRequest, with the log prefix for the request.
struct ReaderRequestRow
{
    EReaderRequestKind kind;
    // Points at a string literal, so nobody frees it. The text ends in a space because the contact
    // id is logged right after it.
    wchar_t const* log;
};

// Incoming and outgoing files share one kind and so one factory call; only their log text tells
// them apart.
ReaderRequestRow readerRequestRow(IConnectionRequest::RequestType a_type)
{
    switch (a_type) {
    case IConnectionRequest::Authorization:
        return { EReaderRequestKind::Authorization, L"Запрос авторизации для " };
    case IConnectionRequest::IncomingFiles:
        return { EReaderRequestKind::Files, L"Запрос на прием файлов от " };
    case IConnectionRequest::OutgoingFiles:
        return { EReaderRequestKind::Files, L"Запрос на отправку файлов контакту " };
    default:
        return { EReaderRequestKind::Other, L"Запрос другого типа " };
    }
}

} // namespace

// Converts the text in two steps, received bytes to the internal form and then internal to plain.
// The factory gets both forms, so neither has to be derived again from the raw bytes.
void CConnectionReader::onMessageReceived(QString const& a_uin, QHash<QString, QVariant> const& a_record)
{
    guardCallback(L"onMessageReceived", [&] {
        LOG_INFO << L"Пришло сообщение для контакта " << a_uin.toStdWString();
        // A key missing from the record gives an invalid QVariant, so each of these three values
        // is then empty and the conversion still runs.
        QString const mimeType = a_record.value(QStringLiteral("msgFomat")).toString();
        QByteArray const text = a_record.value(QStringLiteral("msgText")).toByteArray();
        QByteArray const charset = a_record.value(QStringLiteral("charset")).toString().toUtf8();
        LOG_DEBUG << L"Формат сообщение: mime " << mimeType.toStdWString() << L" encoding " << charset;
        // Checked before createContact, so that no contact is ever asked for with an empty uin.
        // The return leaves only the lambda.
        if (a_uin.isEmpty()) {
            LOG_ERROR << L"Сообщение от контакта с пустым uin пропущено";
            return;
        }
        Ptr<CContact> const sender = createContact(Uin(a_uin));
        // The time is the local clock at the moment of handling; none is read from the record.
        QDateTime const created = QDateTime::currentDateTime();
        Ptr<ISmileTable const> const table = smileTable(sender);
        QString const internal = textconvertor::receivedToInternal(text, mimeType, charset, table);
        // The table may be null, in which case the text is converted without a smile convertor.
        QString const plain = textconvertor::internalToPlain(internal, table ? table->smileConvertor() : nullptr);
        // Not the text itself: it may carry a secret, such as the cookie of
        // a service bot, which the pool's filters take out after this.
        LOG_TRACE << L"msg plaint text: " << plain.size() << L" chars";
        // A message with no plain text is dropped only now, after createContact has run, so the
        // sender is resolved even when no message is created.
        if (plain.isEmpty())
            return;
        _messageFactory()->createIncoming(sender, internal, plain, created, false, CFlagsContainer());
    });
}

// The request type is reduced to a kind by readerRequestRow, and the kind picks the factory
// method. The raw request pointer goes along to the factory in all three cases.
void CConnectionReader::onRequest(IConnectionRequest* a_request)
{
    guardCallback(L"onRequest", [&] {
        // Must come first, since the parameters are read through this pointer.
        if (!a_request) {
            LOG_ERROR << L"Пустой запрос пропущен";
            return;
        }
        QString const from = a_request->parameterValue(QStringLiteral("from")).toString();
        if (from.isEmpty()) {
            LOG_ERROR << L"Запрос от контакта с пустым uin пропущен";
            return;
        }
        Ptr<CContact> const contact = createContact(Uin(from));
        QString const reason = a_request->parameterValue(QStringLiteral("reason")).toString();
        ReaderRequestRow const row = readerRequestRow(a_request->type());
        LOG_INFO << row.log << contact->id().toStdWString() << L" text: " << reason.toStdWString();
        Ptr<CMessageFactory> const factory = _messageFactory();
        // Without a default branch the compiler can warn when a kind is added to the enum and not
        // handled here.
        switch (row.kind) {
        case EReaderRequestKind::Authorization:
            // The default QDateTime values are invalid dates, so no times are supplied for the
            // request.
            factory->_createIncomingAuthorizeRequest(reason, contact, a_request, false, QDateTime(), QDateTime());
            break;
        case EReaderRequestKind::Files:
            factory->_createFilesRequest(reason, contact, true, a_request, false, QDateTime(), QDateTime());
            break;
        case EReaderRequestKind::Other:
            factory->_createRequest(reason, contact, true, a_request, false, QDateTime(), QDateTime());
            break;
        }
    });
}

void CConnectionReader::onWriteNotify(QString const& a_uin, bool a_typing)
{
    guardCallback(L"onWriteNotify", [&] {
        LOG_DEBUG << L"Уведомление о состоянии печати контактом " << a_uin.toStdWString() << L": "
                  << (a_typing ? 1 : 0);
        if (a_uin.isEmpty()) {
            LOG_ERROR << L"Уведомление от контакта с пустым uin пропущено";
            return;
        }
        Ptr<CContact> const typing = _accountManager()->_contactFactory()->_create(Uin(a_uin), _account());
        // Both states are written, so a later notice with false clears the flag that an earlier
        // true has set.
        typing->setPropertyValue(QStringLiteral("typing"), a_typing);
    });
}

// Protocol info is stored for a found contact whether or not a search is running; the search flag
// only decides about the result list.
void CConnectionReader::onContactFound(QString const& a_uin, QHash<QString, QVariant> const& a_props)
{
    guardCallback(L"onContactFound", [&] {
        LOG_INFO << L"[notify] " << L"Найден контакт " << a_uin.toStdWString();
        if (a_uin.isEmpty()) {
            LOG_ERROR << L"Найденный контакт с пустым uin пропущен";
            return;
        }
        // For the account's own uin the account is updated as well, and the code then goes on, so
        // the contact with that uin gets the same info. The qualified call picks the CTalker
        // version and bypasses any override.
        if (a_uin == _account()->uin())
            _account()->CTalker::updateProtocolInfo(a_props);
        Ptr<CContact> const found = createContact(Uin(a_uin));
        setContactProtocolInfo(found, a_props);
        if (!m_inSearch)
            return;
        Ptr<CZylAccount> const zylAccount = _zylAccount();
        // With no Zyl account or no result object the contact is still updated, just not listed.
        if (Ptr<CSearchResults> const results = zylAccount ? zylAccount->_searchResult() : Ptr<CSearchResults>())
            results->addResult(found);
    });
}

// The account's own info is returned for its own uin unless an attached contact with that uin
// exists; then the contact wins. For another uin the contact's info is returned, and an empty hash
// if there is no contact.
QHash<QString, QVariant> CConnectionReader::contactInfo(QString const& a_uin)
{
    return guardCallback(L"contactInfo", [&] {
        LOG_TRACE << L"Отдать информацию о контакте " << a_uin.toStdWString();
        // An empty uin skips createContact and leaves the pointer null, which both returns below
        // allow for.
        Ptr<CContact> const known = a_uin.isEmpty() ? Ptr<CContact>() : createContact(Uin(a_uin));
        if (a_uin == _account()->uin() && (!known || !known->isAttachedToAccount()))
            return _account()->CTalker::info();
        return known ? known->CTalker::info() : QHash<QString, QVariant>();
    });
}

// The flag is no counter, so searches cannot nest: each beginSearch needs its endSearch before the
// next one.
void CConnectionReader::beginSearch()
{
    ZYL_ASSERT(!isInSearch());
    m_inSearch = true;
}

void CConnectionReader::endSearch()
{
    ZYL_ASSERT(isInSearch());
    m_inSearch = false;
}

bool CConnectionReader::isInSearch() const
{
    return m_inSearch;
}

Ptr<ISmileTable const> CConnectionReader::smileTable(Ptr<IContact> const& a_contact) const
{
    return CTalkerSmiles(_core(), a_contact).table();
}

Ptr<CMessageFactory> CConnectionReader::_messageFactory() const
{
    return _messageManager()->_messageFactory();
}

QString CConnectionReader::detectMimeType(QByteArray const& a_text, QByteArray const& a_charset) const
{
    return textconvertor::detectReceivedMimeType(a_text, a_charset);
}

// The format argument is ignored. Failure comes back as translated text and not as an empty
// string, so a caller cannot detect it by testing for emptiness.
QString CConnectionReader::convertToPlaintText(
    QByteArray const& a_text, QString const&, QByteArray const& a_charset) const
{
    // Null for an unknown charset name. Qt owns the codec, so it must not be deleted here.
    QTextCodec* const codec = QTextCodec::codecForName(a_charset);
    if (!codec)
        return QCoreApplication::translate("QObject", "Не поддерживается кодировка сообщения");
    QString const decoded = codec->toUnicode(a_text);
    if (decoded.isEmpty())
        return QCoreApplication::translate("QObject", "Не поддерживаемый формат сообщения");
    return decoded;
}

} // namespace NKernel
