#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The outgoing message 04/06 on channel 1: Cookie, the recipient's Uin and
// the MessageText, UTF-16BE bytes as the caller gives them, with the server
// acknowledgement and offline storage asked for.
class CIcqSendMessageCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;

private:
    // The value of TLV 0x0002: the features and the text part.
    QByteArray writeMessageBlock(QByteArray const& a_text) const;
};

} // namespace NZylNetwork::NOscar
