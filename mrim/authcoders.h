#pragma once

#include "mrimcoder.h"

namespace NZylNetwork::NMailRu {

// The writer of the own authorisation request (0x1008, flags 0x0C): the
// contact (value 12) and the Base64 payload of the own uin (value 1) and
// the text (value 16), both UTF-16LE.
class CAuthCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

// The writer of a contact's authorisation (0x1020): the contact (value 1).
class CAuthorizeAcceptCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NMailRu
