#pragma once

#include "coders/simplesnaccoder.h"
#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// A SNAC whose body never changes.
template <auto const& Body> class XFixedBodyCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override
    {
        return writeSnacData(a_device, QByteArray::fromRawData(reinterpret_cast<char const*>(Body), sizeof(Body)));
    }
};

namespace fixedbodies {

// The service asked for in 01/04: buddy icons.
inline constexpr unsigned char kRequestService[] = { 0x00, 0x10 };
// Rate classes 1 to 5, acknowledged in 01/08 whatever the server announced.
inline constexpr unsigned char kRateClasses[] = { 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05 };
// The messaging parameters of 04/02: channel 0, message flags 0x0000070B,
// the largest message SNAC 8000 bytes, warning levels 999 and 999, no
// minimum interval, reserved 0.
inline constexpr unsigned char kMessagingParameters[]
    = { 0x00, 0x00, 0x00, 0x00, 0x07, 0x0B, 0x1F, 0x40, 0x03, 0xE7, 0x03, 0xE7, 0x00, 0x00, 0x00, 0x00 };

} // namespace fixedbodies

using CRequestServiceCoder = XFixedBodyCoder<fixedbodies::kRequestService>;
using CRateInfoAskCoder = XFixedBodyCoder<fixedbodies::kRateClasses>;
using CSetupMessagingCoder = XFixedBodyCoder<fixedbodies::kMessagingParameters>;
// The rate-information request 01/06 has no body.
using CRigthsRequestCoder = CSimpleSnacCoder;

} // namespace NZylNetwork::NOscar
