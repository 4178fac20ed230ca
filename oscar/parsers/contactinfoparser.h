#pragma once

#include "parsers/icqfamilyparser.h"

#include <QHash>
#include <QVariant>

namespace NZylNetwork::NOscar {

// The result records of a directory reply and the e-mail lookup's answer,
// read by the query from the Data it collected.
class CContactInfoParser : public CIcqFamilyParser
{
public:
    using CIcqFamilyParser::CIcqFamilyParser;

    // Nested information lists deeper than this are skipped by their length.
    static constexpr int kMaxInfoDepth = 8;

    // Reads nothing: the query calls the readers below.
    qint64 parse(QIODevice* a_body) override;

    // One result record, stored as Items.
    void parseContactInfo(QIODevice* a_device);
    // The number found (Uin, unsigned int) when the lookup found one.
    void parseEmailSearch(QIODevice* a_device);
    // a_count blocks into a_info; a_parent is the type of the enclosing TLV,
    // 0 at the top of a record.
    void parseInfoBlocks(
        QIODevice* a_device, unsigned short a_count, unsigned short a_parent, QHash<QString, QVariant>& a_info);

private:
    void parseInfoBlocks(QIODevice* a_device, unsigned short a_count, unsigned short a_parent,
        QHash<QString, QVariant>& a_info, int a_depth);
    void parseInfoValue(QIODevice* a_device, _TLV_HEADER const& a_tlv, unsigned short a_parent,
        QHash<QString, QVariant>& a_info, int a_depth);
};

} // namespace NZylNetwork::NOscar
