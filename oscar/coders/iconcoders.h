#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The icon request 10/06: the person Uin and the icon hash Data.
class CAvatarRequestCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

// The own icon's upload 10/02: the picture Data after its length word.
class CUploadAvatarCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    // The largest picture whose upload still fits one frame.
    static constexpr int kMaxPictureBytes = 0xFFFF - 10 - 4;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
