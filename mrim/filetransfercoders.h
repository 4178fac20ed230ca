#pragma once

#include "mrimcoder.h"

#include <QStringList>

namespace NZylNetwork::NMailRu {

// The writer of a file offer (0x1026): the recipient (value 1), the
// transfer cookie (3), the total size (12), then the parameters block with
// the entries "name;size" (10) in Windows-1251 and, as the unicode block,
// in UTF-16LE, and the addresses "ip:port" (5) in UTF-8.
class CFileTransferCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;

private:
    QByteArray writeParamsString();
    // Every element followed by ";", in one encoder of the codec so that no
    // byte-order mark is written, as one LPS.
    static void writeStringList(QIODevice* a_device, QStringList const& a_list, char const* a_codec);
};

// The writer of an acknowledgement (0x1027): the status (value 12), the
// other side's address (1), the transfer cookie (3) and an empty text.
class CAcceptFileCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NMailRu
