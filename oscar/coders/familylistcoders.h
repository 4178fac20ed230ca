#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The ServiceMode that names the buddy-icon service session; 0 names the
// main session.
constexpr unsigned int kIconServiceMode = 0x0010;

// Client ready 01/02: the families the session uses, with their versions
// and the client's tool. Any non-zero ServiceMode gives the service list.
class CClientReadyCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

// Family versions 01/17: the same families with their versions. Only
// kIconServiceMode gives the service list.
class CCapabilitiesCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
