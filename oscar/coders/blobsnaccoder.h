#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// A SNAC whose body is the packet's Data bytes, unchanged.
class CBlobSnacCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
