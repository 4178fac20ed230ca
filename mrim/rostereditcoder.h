#pragma once

#include "mrimcoder.h"

namespace NZylNetwork::NMailRu {

// The writer of a contact-list edit, an add (0x1019) or a modify (0x101B),
// from the header's command and the entry of value 10 as it should be.
class CRosterEditCoder : public CMrimCoder
{
public:
    using CMrimCoder::CMrimCoder;

    qint64 write(QIODevice* a_device) override;

    // The Base64 of UL 2, the display name "user" as an LPS in UTF-16LE and
    // an empty request text, sent with every add.
    static constexpr char kAddAuthorizationText[] = "AgAAAAgAAAB1AHMAZQByAAAAAAA=";
};

} // namespace NZylNetwork::NMailRu
