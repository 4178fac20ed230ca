#pragma once

#include "parsers/flapparser.h"

#include <memory>

namespace NZylNetwork::NOscar {

// Makes a body reader on a packet, for the tables that choose one.
using ReaderFactory = std::unique_ptr<CFlapParser> (*)(XPacket<CFlapParser>* a_packet);

template <class Reader> std::unique_ptr<CFlapParser> makeReader(XPacket<CFlapParser>* a_packet)
{
    return std::make_unique<Reader>(a_packet);
}

} // namespace NZylNetwork::NOscar
