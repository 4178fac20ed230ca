/*
 * Turns two kinds of answer body into values of the packet: a table of found users and a list of
 * name and value pairs. In the table the field names come once, ahead of the records, so they are
 * collected first and then matched to each record's texts by order. Both readers leave the end of
 * their records to readRecordsToEnd(), which drops a last record that is cut short.
 */
#include "parsers/mrimanketaparser.h"

#include "mrimconstants.h"

#include <QHash>
#include <QVariant>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kAnketaNoUser = 0;
constexpr quint32 kAnketaRecordsFollow = 1;

} // namespace

qint64 CMrimAnketaParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    quint32 const status = read<quint32>(a_body, false);
    // The server's answer when nobody matches: a search that found nothing.
    if (status == kAnketaNoUser) {
        packet()->appendValue(QList<QHash<QString, QVariant>>(), kMrimSearchRecordsValue);
        return before - a_body->bytesAvailable();
    }
    if (status != kAnketaRecordsFollow) {
        packet()->appendValue(status, kMrimSearchStatusValue);
        return before - a_body->bytesAvailable();
    }
    quint32 const count = read<quint32>(a_body, false);
    // These two words are read only to reach the field names behind them.
    read<quint32>(a_body, false);
    read<quint32>(a_body, false);
    QStringList names;
    // Each name takes at least 4 bytes: a count past the body is cut short
    // by the reader before it allocates.
    for (quint32 index = 0; index < count; ++index)
        names << readMrimString(a_body);
    readSearchResults(a_body, names);
    return before - a_body->bytesAvailable();
}

void CMrimAnketaParser::readSearchResults(QIODevice* a_body, QStringList const& a_names)
{
    QList<QHash<QString, QVariant>> records;
    readRecordsToEnd(a_body, "a search answer", [&] {
        qint64 const before = a_body->bytesAvailable();
        QHash<QString, QVariant> record;
        for (QString const& name : a_names) {
            // Read even for a field that is left out, because the next text starts where this one
            // ends.
            QString const value = readMrimString(a_body);
            if (!name.contains(QLatin1String("status")))
                record.insert(name, value);
        }
        // With no names the loop above takes no bytes, and returning true would repeat it forever
        // on the same data.
        if (a_body->bytesAvailable() == before)
            return false;
        records << record;
        return true;
    });
    packet()->appendValue(records, kMrimSearchRecordsValue);
}

qint64 CMrimContactInfoParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    QHash<QString, QString> info;
    readRecordsToEnd(a_body, "the own information", [&] {
        // The name needs a statement of its own: C++ does not fix the order in which two arguments
        // of one call are read.
        QString const name = readMrimString(a_body);
        info.insert(name, readMrimString(a_body));
        return true;
    });
    packet()->appendValue(info, kMrimUserInfoValue);
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NMailRu
