#pragma once

#include "parsers/snacparser.h"

namespace NZylNetwork::NOscar {

// Server-side list items, stored as Items (a QList<_LIST_ENTRY>) once read.
class CSsiEntryParser : public CSnacParser
{
public:
    // Reads items until the body ends; one cut short ends the reading and
    // the complete items before it are kept.
    static constexpr int kUntilBodyEnds = -1;

    // Reads exactly a_count items, or kUntilBodyEnds. With a count, a cut
    // item leaves Items unset.
    CSsiEntryParser(int a_count, XPacket<CFlapParser>* a_packet);

    // The bytes taken from a_body.
    qint64 parse(QIODevice* a_body) override;

    static _LIST_ENTRY readEntry(QIODevice* a_body);

private:
    int m_count;
};

} // namespace NZylNetwork::NOscar
