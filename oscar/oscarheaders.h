#pragma once

#include "tlvlist.h"

#include <QByteArray>
#include <QString>

namespace NZylNetwork::NOscar {

constexpr unsigned char kFlapMarker = 0x2A;
constexpr int kFlapHeaderSize = 6;
constexpr int kSnacHeaderSize = 10;
// The largest body a FLAP frame or a TLV value can carry: its length is a 16-bit word.
constexpr int kMaxFlapBody = 0xFFFF;
constexpr int kMaxTlvValue = 0xFFFF;
// A SNAC with this flag carries a length-prefixed block ahead of its body.
constexpr unsigned short kSnacExtraBlockFlag = 0x8000;

// The header of a FLAP frame; length is 0 in a header built for sending.
struct _FLAP_HEADER
{
    unsigned char marker = kFlapMarker;
    unsigned char channel = 0;
    unsigned short sequence = 0;
    unsigned short length = 0;
};

struct _SNAC_HEADER
{
    unsigned short family = 0;
    unsigned short subtype = 0;
    unsigned short flags = 0;
    unsigned int requestId = 0;
};

struct _TLV_HEADER
{
    unsigned short type = 0;
    unsigned short length = 0;
};

// One item of the server-side contact list. Its identity is (itemType,
// groupId) for a group and (itemType, itemId) for anything else.
struct _LIST_ENTRY
{
    QString name;
    // The bytes of the name as the server holds them, kept only when they
    // are not the UTF-8 of name (another client wrote them in an encoding
    // of its own), so that an edit of the item writes them back unchanged.
    QByteArray nameBytes;
    unsigned short groupId = 0;
    unsigned short itemId = 0;
    unsigned short itemType = 0;
    TlvList tlvs;
};

} // namespace NZylNetwork::NOscar
