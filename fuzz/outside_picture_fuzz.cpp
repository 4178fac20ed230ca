// A picture from a peer or a server (an avatar, a buddy icon): read under the
// outside-picture bound, whatever its header claims.
#include "support/input.h"

#include <zyl/paths/picturereader.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray const bytes = fuzz::bytes(a_data, a_size);
    QImage const picture = paths::readOutsidePicture(bytes);
    if (picture.width() > paths::kOutsidePictureEdge || picture.height() > paths::kOutsidePictureEdge)
        std::abort();
    return 0;
}
