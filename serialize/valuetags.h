#pragma once

#include <QLatin1String>

namespace NSerialize {

// Tags of the nodes that hold one value each.
inline QLatin1String const kBoolTag("B");
inline QLatin1String const kIntTag("I");
inline QLatin1String const kDoubleTag("D");
inline QLatin1String const kStringTag("S");
inline QLatin1String const kDateTag("date");
inline QLatin1String const kBytesTag("b_array");

} // namespace NSerialize
