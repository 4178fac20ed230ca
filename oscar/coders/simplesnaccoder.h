#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// A SNAC without body.
class CSimpleSnacCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
