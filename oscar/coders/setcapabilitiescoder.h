#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// The capability SNAC 02/04: the GUIDs of Params (a QList<QUuid>), in their
// order, inside one TLV 0x0005.
class CSetCapabilitiesCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;

    qint64 writeGuids(QIODevice* a_body);
};

} // namespace NZylNetwork::NOscar
