#pragma once

namespace NZylNetwork::NOscar {

// Types of the TLVs that the sign-on and service bodies share.
inline constexpr unsigned short kServerAddressTlv = 0x0005;
inline constexpr unsigned short kCookieTlv = 0x0006;

} // namespace NZylNetwork::NOscar
