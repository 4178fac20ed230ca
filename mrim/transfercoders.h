#pragma once

#include "parsers/mrimtransferparser.h"

#include <zyl/network/coder.h>

namespace NZylNetwork::NMailRu {

// The writers of the peer file transfer's two lines: the word, one blank,
// the value as UTF-8, then one zero byte. Nothing is written when the
// packet lacks the value or holds no text under it.
class CMrimTransferLineCoder : public CCoder
{
public:
    CMrimTransferLineCoder(TransferPacket* a_packet, char const* a_word, NValues::ValueName a_name);

    qint64 write(QIODevice* a_device) override;

private:
    TransferPacket* m_packet;
    char const* m_word;
    NValues::ValueName m_name;
};

// "MRA_FT_HELLO <uin>" of value 1.
class CMrimTransferHelloCoder : public CMrimTransferLineCoder
{
public:
    explicit CMrimTransferHelloCoder(TransferPacket* a_packet);
};

// "MRA_FT_GET_FILE <name>" of value 16.
class CMrimGetFileCoder : public CMrimTransferLineCoder
{
public:
    explicit CMrimGetFileCoder(TransferPacket* a_packet);
};

} // namespace NZylNetwork::NMailRu
