#pragma once

#include "mrimcoder.h"

namespace NZylNetwork::NMailRu {

// The writer of a message's acknowledgement (0x1011): the sender (value 1)
// and the message id (value 34).
class CMessageAskCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

// The writer of a message sent (0x1008): flags 0x80, the recipient (value
// 1), the plain-text bytes as given (value 16) and the packed RTF field made
// of the RTF bytes (value 45).
class CSendMessageCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;

    // The RTF block before packing: the number of fields that follow, the
    // RTF bytes and the colour record.
    static QByteArray rtfBlock(QByteArray const& a_rtf);
};

// The writer of an offline message's deletion (0x101E): the 8 id bytes of
// value 3.
class CDeleteOfflineCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NMailRu
