#pragma once

#include "parsers/flapparser.h"

#include <map>
#include <memory>

namespace NZylNetwork::NOscar {

// Makes a body reader on a packet, for the tables that choose one.
using ReaderFactory = std::unique_ptr<CFlapParser> (*)(XPacket<CFlapParser>* a_packet);

// A reader by channel, family or subtype.
using ReaderTable = std::map<unsigned short, ReaderFactory>;

template <class Reader> std::unique_ptr<CFlapParser> makeReader(XPacket<CFlapParser>* a_packet)
{
    return std::make_unique<Reader>(a_packet);
}

// A new reader of the table's row a_key, or none.
inline std::unique_ptr<CFlapParser> readerFor(
    ReaderTable const& a_table, unsigned short a_key, XPacket<CFlapParser>* a_packet)
{
    auto const found = a_table.find(a_key);
    return found != a_table.end() ? found->second(a_packet) : nullptr;
}

} // namespace NZylNetwork::NOscar
