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
    // What is stored of it reads back as itself, so a stored avatar is
    // written once.
    QByteArray const stored = paths::freshPng(bytes);
    if (!stored.isEmpty() && paths::freshPng(stored) != stored)
        std::abort();
    return 0;
}
