/*
 * Builds one directory search from a set of properties, sends it, gathers the parts of the reply
 * in one buffer and turns them into contact records for the connection. setRequestParams picks the
 * kind of search and has to run before start, which sends what was picked or fails on the error
 * recorded there. onResponse collects parts until one comes without the more flag; the subtype
 * then decides how the whole is read. A directory query reports its records, while an e-mail
 * lookup yields only a number and launches the same object again as a search by that number.
 */
#include "requests/contactinfoquery.h"

#include "coders/metacoders.h"
#include "oscarconnection.h"
#include "parsers/contactinfoparser.h"
#include "snacfamilies.h"
#include <zyl/network/check.h>

#include <QBuffer>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kInfoQuerySubtype = 0x0002;
constexpr unsigned short kInfoQueryMoreFlag = 0x0001;
constexpr unsigned short kInfoByNumber = 0x0032;
constexpr unsigned short kInfoByNickname = 0x0078;
constexpr unsigned short kInfoByName = 0x0064;
// The result byte of a reply that found what it was asked for; any other
// ends the query with nothing found.
constexpr unsigned short kDirectorySuccess = 0x000A;

} // namespace

CContactInfoQuery::CContactInfoQuery(COscarConnection* a_session)
    : COscarQuery(a_session)
{
}

void CContactInfoQuery::setRequestParams(QHash<QString, QVariant> const& a_params)
{
    m_searchText.clear();
    if (a_params.contains(PROPERTIES::Uin)) {
        m_searchText = a_params.value(PROPERTIES::Uin).toString();
        m_subtype = kMetaDirectoryQuery;
        m_searchKey = kInfoByNumber;
    } else if (a_params.contains(PROPERTIES::NickName)) {
        m_searchText = a_params.value(PROPERTIES::NickName).toString();
        m_subtype = kMetaDirectoryQuery;
        m_searchKey = kInfoByNickname;
    } else if (a_params.contains(PROPERTIES::Family)) {
        m_searchText = a_params.value(PROPERTIES::Name).toString() + a_params.value(PROPERTIES::Family).toString();
        m_subtype = kMetaDirectoryQuery;
        m_searchKey = kInfoByName;
    } else if (a_params.contains(PROPERTIES::Email)) {
        m_searchText = a_params.value(PROPERTIES::Email).toString();
        m_subtype = kMetaEmailLookup;
        // The lookup goes by the address alone. The key is reset so that one left from an earlier
        // search is not sent with it.
        m_searchKey = 0;
    } else {
        // The error is only recorded here; start finds it and emits failed without sending
        // anything.
        addError(NErrors::NotSupported);
    }
}

CContactInfoQuery* CContactInfoQuery::setPage(unsigned short a_page)
{
    m_page = a_page;
    return this;
}

void CContactInfoQuery::start()
{
    if (hasErrors()) {
        emit failed();
        return;
    }
    COscarConnection* const owner = session();
    if (!owner)
        throw CInvalidImplementationException();
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kIcqFamily, kInfoQuerySubtype, true, 0);
    packet.appendValue(m_subtype, NValues::Type);
    packet.appendValue(owner->nextIcqRequestId(), NValues::RequestCode);
    packet.appendValue(owner->uin(), NValues::Uin);
    packet.appendValue(m_searchText, NValues::Params);
    packet.appendValue(m_page, NValues::SearchOption);
    packet.appendValue(m_searchKey, NValues::SearchKey);
    writePacket<CInfoRequestCoder>(packet);
    failUnlessAnswered();
}

void CContactInfoQuery::onResponse(OscarPacket* a_packet)
{
    if (hasEnded())
        return;
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    // A part without data ends the query even when earlier parts brought some: what was gathered
    // so far is dropped.
    if (!a_packet->contains(NValues::Data)) {
        endWithoutRecords(a_packet, header.requestId);
        return;
    }
    m_received += a_packet->value<QByteArray>(NValues::Data);
    if (header.flags & kInfoQueryMoreFlag)
        return;
    // The id stays registered while more parts are due. It is released before the parsing, since
    // an e-mail lookup may launch the query again from there.
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(header.requestId);
    QBuffer received(&m_received);
    received.open(QIODevice::ReadOnly);
    if (m_subtype == kMetaEmailLookup)
        onEmailLookupAnswered(&received);
    else
        reportRecords(&received);
}

void CContactInfoQuery::endWithoutRecords(OscarPacket* a_packet, quint32 a_requestId)
{
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(a_requestId);
    m_received.clear();
    bool const refused = a_packet->contains(NValues::ResultCode)
        && a_packet->value<unsigned short>(NValues::ResultCode) != kDirectorySuccess;
    // Two cases land here: no result code at all, or 0x000A, which promises records that are not
    // there.
    if (!refused) {
        qCDebug(networkLog) << "A directory reply without records or result ends its query";
        failWith(NErrors::UnknownError);
    } else if (m_subtype == kMetaEmailLookup) {
        failWith(NErrors::NotFound);
    } else {
        emit complete();
    }
}

void CContactInfoQuery::onEmailLookupAnswered(QIODevice* a_received)
{
    OscarPacket found;
    CContactInfoParser reader(&found);
    try {
        reader.parseEmailSearch(a_received);
    } catch (CInsufficientDataException const&) {
    }
    // Emptied before the follow-up search, whose reply would otherwise be appended to this one.
    // a_received reads from this same array, so nothing may be read from it after this line.
    m_received.clear();
    unsigned int const number = found.contains(NValues::Uin) ? found.value<unsigned int>(NValues::Uin) : 0;
    if (number == 0) {
        failWith(NErrors::NotFound);
        return;
    }
    // This also switches the subtype to kMetaDirectoryQuery, so the next reply goes to
    // reportRecords and the lookup cannot repeat itself. The page set earlier is kept.
    setRequestParams({ { PROPERTIES::Uin, QString::number(number) } });
    launch();
}

void CContactInfoQuery::reportRecords(QIODevice* a_received)
{
    COscarConnection* const owner = session();
    // The records follow one another without a count, so the loop runs until the buffer is used
    // up.
    while (a_received->bytesAvailable() > 0) {
        OscarPacket record;
        CContactInfoParser reader(&record);
        try {
            reader.parseContactInfo(a_received);
        } catch (CInsufficientDataException const&) {
            // Records ahead of the broken one have already been reported and stay so, although the
            // query fails.
            failWith(NErrors::UnknownError);
            return;
        }
        QHash<QString, QVariant> const info = record.value<QHash<QString, QVariant>>(NValues::Items);
        if (info.contains(PROPERTIES::Uin) && owner)
            owner->reportContactFound(info);
    }
    emit complete();
}

} // namespace NZylNetwork::NOscar
