#pragma once

#include "requests/oscarquery.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NOscar {

// A search of the ICQ directory, or one contact's information (a search by
// number): one directory query or e-mail lookup, whose reply may come in
// several SNACs; every record found with a number reaches the session's
// onContactFound. An e-mail lookup that finds a number goes on as a query
// by that number on the same query.
class CContactInfoQuery : public COscarQuery
{
    Q_OBJECT
public:
    explicit CContactInfoQuery(COscarConnection* a_session);

    // The first of "uin", "nickname", "family" (with "name" before it) and
    // "email" that a_params holds decides; none records error 10.
    void setRequestParams(QHash<QString, QVariant> const& a_params);
    CContactInfoQuery* setPage(unsigned short a_page);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    // A reply without result records: one with a failure result finds
    // nothing, one that cannot be read fails the query.
    void endWithoutRecords(OscarPacket* a_packet, quint32 a_requestId);
    void onEmailLookupAnswered(QIODevice* a_received);
    void reportRecords(QIODevice* a_received);

    unsigned short m_subtype = 0;
    unsigned short m_page = 0;
    unsigned short m_searchKey = 0;
    QString m_searchText;
    QByteArray m_received;
};

} // namespace NZylNetwork::NOscar
