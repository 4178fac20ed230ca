#pragma once

#include "parsers/mrimpacketparser.h"

#include <QStringList>

namespace NZylNetwork::NMailRu {

// The reader of a search answer (0x1028): with status 1 the records, each
// field name to its text, fields named with "status" left out; with status
// 0, "no user", no records; with any other status, a failure, only the
// status.
class CMrimAnketaParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    qint64 parse(QIODevice* a_body) override;
    // Records until the body ends; a record that takes no bytes (no field
    // names) ends them too.
    void readSearchResults(QIODevice* a_body, QStringList const& a_names);
};

// The reader of the own information (0x1015): name and value texts up to
// the end of the body; a later name replaces an earlier one.
class CMrimContactInfoParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    qint64 parse(QIODevice* a_body) override;
};

} // namespace NZylNetwork::NMailRu
