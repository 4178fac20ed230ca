#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// One edit of the server-side list: the item of Items (one _LIST_ENTRY) in
// the SNAC whose subtype (add, update, delete) the packet's header gives.
// Its TLVs are written in ascending type order, so that the bytes of an
// item do not depend on the hash's order.
class CRosterEditCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;
};

} // namespace NZylNetwork::NOscar
