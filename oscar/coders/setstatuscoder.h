#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The status SNAC 01/1E: the blocks whose values the packet holds, the
// status word (Status), the direct-connection block (asked for by Params)
// and the extended status (StatusText, StatusIcon).
class CSetStatusCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    // The longest status text whose item length still fits its length byte.
    static constexpr int kMaxStatusTextBytes = 0xFF - 4;
    // The direct-connection authentication cookie of every status SNAC.
    static constexpr unsigned int kDirectConnectionCookie = 0x5A594C00;

    qint64 write(QIODevice* a_device) override;

    qint64 writeStatusBlock(QIODevice* a_body);
    qint64 writeDcInfoBlock(QIODevice* a_body);
    qint64 writeExStatusBlock(QIODevice* a_body);
    // The value of the extended-status TLV: the status text item, then the mood item.
    qint64 writeExDataBlock(QIODevice* a_value);
};

} // namespace NZylNetwork::NOscar
