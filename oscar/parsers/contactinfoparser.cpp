/*
 * Reads directory records into a hash of named properties and takes the number out of an e-mail
 * lookup's answer. A record is a count of blocks, each a byte length followed by TLVs, and some
 * TLVs hold such a counted list themselves. parseInfoBlocks walks the blocks and parseInfoValue
 * interprets one TLV, calling back into parseInfoBlocks for a nested list. The meaning of a type
 * depends on the list around it, so the enclosing type is passed down with every call. All levels
 * write into the same hash, where a property met twice keeps its last value.
 */
#include "parsers/contactinfoparser.h"

#include "oscarconstants.h"
#include <zyl/network/check.h>

#include <QCoreApplication>

#include <map>
#include <utility>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kInfoUin = 0x0032;
constexpr unsigned short kInfoFirst = 0x0064;
constexpr unsigned short kInfoSecond = 0x006E;
constexpr unsigned short kInfoThird = 0x0078;
constexpr unsigned short kInfoFourth = 0x0082;
constexpr unsigned short kInfoCountry = 0x008C;
constexpr unsigned short kInfoHomeList = 0x0096;
constexpr unsigned short kInfoBornList = 0x00A0;
constexpr unsigned short kInfoPhoneList = 0x00C8;
constexpr unsigned short kInfoAbout = 0x0186;
constexpr unsigned char kInfoEmailFound = 0x0A;

// The text properties by (TLV type, enclosing type).
std::map<std::pair<unsigned short, unsigned short>, QString> const kInfoTexts = {
    { { kInfoFirst, 0 }, PROPERTIES::Name },
    { { kInfoFirst, kInfoHomeList }, PROPERTIES::HomeStreet },
    { { kInfoFirst, kInfoBornList }, PROPERTIES::BornStreet },
    { { kInfoFirst, kInfoPhoneList }, PROPERTIES::PhoneNumber },
    { { kInfoSecond, 0 }, PROPERTIES::Family },
    { { kInfoSecond, kInfoHomeList }, PROPERTIES::HomeCity },
    { { kInfoSecond, kInfoBornList }, PROPERTIES::BornCity },
    { { kInfoThird, 0 }, PROPERTIES::NickName },
    { { kInfoThird, kInfoHomeList }, PROPERTIES::HomeState },
    { { kInfoThird, kInfoBornList }, PROPERTIES::BornState },
    { { kInfoFourth, kInfoHomeList }, PROPERTIES::HomeIndex },
    { { kInfoFourth, kInfoBornList }, PROPERTIES::BornIndex },
};

// 0 gives the text for "not specified", 1 the one for female and any other value the one for male.
// The translation is looked up at each call, so it follows the translator installed at that time.
QString infoGender(unsigned char a_value)
{
    if (a_value == 0)
        return QCoreApplication::translate("QObject", "Не указан");
    return a_value == 1 ? QCoreApplication::translate("QObject", "Женский")
                        : QCoreApplication::translate("QObject", "Мужской");
}

bool isInfoList(unsigned short a_type)
{
    return a_type == kInfoHomeList || a_type == kInfoBornList || a_type == kInfoPhoneList;
}

} // namespace

qint64 CContactInfoParser::parse(QIODevice*)
{
    return 0;
}

void CContactInfoParser::parseContactInfo(QIODevice* a_device)
{
    unsigned short const count = read<unsigned short>(a_device, true);
    QHash<QString, QVariant> info;
    parseInfoBlocks(a_device, count, 0, info);
    packet()->appendValue(info, NValues::Items);
}

void CContactInfoParser::parseEmailSearch(QIODevice* a_device)
{
    if (read<unsigned char>(a_device, true) != kInfoEmailFound)
        return;
    // The number is little-endian, while the other integers read in this file are big-endian.
    packet()->appendValue(read<unsigned int>(a_device, false), NValues::Uin);
}

void CContactInfoParser::parseInfoBlocks(
    QIODevice* a_device, unsigned short a_count, unsigned short a_parent, QHash<QString, QVariant>& a_info)
{
    // Callers from outside start at depth 0; the depth grows by one with each list entered.
    parseInfoBlocks(a_device, a_count, a_parent, a_info, 0);
}

// The position after each TLV is set by its declared length, not by what was interpreted. This
// lets parseInfoValue ignore a type or size it does not know without upsetting the TLVs that
// follow.
void CContactInfoParser::parseInfoBlocks(
    QIODevice* a_device, unsigned short a_count, unsigned short a_parent, QHash<QString, QVariant>& a_info, int a_depth)
{
    for (unsigned short block = 0; block < a_count; ++block) {
        int left = read<unsigned short>(a_device, true);
        while (left > 0) {
            _TLV_HEADER const tlv = readTlvHeader(a_device, true);
            qint64 const available = a_device->bytesAvailable();
            parseInfoValue(a_device, tlv, a_parent, a_info, a_depth);
            // What the value still has unread. A gender TLV of length 3 is not interpreted, so
            // nothing was taken and delta is 3; those 3 bytes are skipped below.
            qint64 const delta = qint64(tlv.length) - (available - a_device->bytesAvailable());
            ZYL_NETWORK_CHECK(delta >= 0);
            if (delta > 0)
                readRawData(a_device, delta);
            // The 4 is the TLV's header. A block of 20 bytes with values of 6 and 6 goes from 20
            // to 10 to 0. A nested list counts once, through the length of the TLV that encloses
            // it.
            left -= tlv.length + 4;
        }
    }
}

// Consumes what it interprets; the caller skips the rest of the value.
// The directory keeps its texts as UTF-8, as this client writes them.
void CContactInfoParser::parseInfoValue(QIODevice* a_device, _TLV_HEADER const& a_tlv, unsigned short a_parent,
    QHash<QString, QVariant>& a_info, int a_depth)
{
    // The order of the tests matters little for the types but the parent does: type 0x0082 is the
    // gender at the top of a record and a text from kInfoTexts inside the home and born lists.
    // Lists are entered while the depth is below kMaxInfoDepth, so eight nested levels are read
    // and a ninth is skipped by its length. A list shorter than 2 bytes has no room for its block
    // count and is skipped too.
    if (a_tlv.type == kInfoUin) {
        a_info.insert(PROPERTIES::Uin, readUtf8String(a_device, a_tlv.length));
    } else if (a_tlv.type == kInfoAbout) {
        a_info.insert(PROPERTIES::About, readUtf8String(a_device, a_tlv.length));
    } else if (isInfoList(a_tlv.type)) {
        // A hostile reply could nest lists until the stack runs out.
        if (a_depth < kMaxInfoDepth && a_tlv.length >= 2)
            parseInfoBlocks(a_device, read<unsigned short>(a_device, true), a_tlv.type, a_info, a_depth + 1);
    } else if (a_tlv.type == kInfoFourth && a_parent == 0) {
        if (a_tlv.length == 1)
            a_info.insert(PROPERTIES::Gender, infoGender(read<unsigned char>(a_device, true)));
    } else if (a_tlv.type == kInfoCountry && (a_parent == kInfoHomeList || a_parent == kInfoBornList)) {
        if (a_tlv.length == 4)
            a_info.insert(a_parent == kInfoHomeList ? PROPERTIES::HomeCountry : PROPERTIES::BornCountry,
                read<unsigned int>(a_device, true));
    } else {
        // A pair missing from the table reads nothing, which leaves the whole value for the caller
        // to skip.
        auto const text = kInfoTexts.find({ a_tlv.type, a_parent });
        if (text != kInfoTexts.end())
            a_info.insert(text->second, readUtf8String(a_device, a_tlv.length));
    }
}

} // namespace NZylNetwork::NOscar
