#pragma once

namespace NZylNetwork::NOscar {

// The SNAC families the connection speaks.
constexpr unsigned short kGenericFamily = 0x0001;
constexpr unsigned short kLocationFamily = 0x0002;
constexpr unsigned short kBuddyFamily = 0x0003;
constexpr unsigned short kMessagingFamily = 0x0004;
constexpr unsigned short kPrivacyFamily = 0x0009;
constexpr unsigned short kServerFamily = 0x000B;
constexpr unsigned short kIconFamily = 0x0010;
constexpr unsigned short kListFamily = 0x0013;
constexpr unsigned short kIcqFamily = 0x0015;
constexpr unsigned short kAuthFamily = 0x0017;

// The subtype of every family's error SNAC.
constexpr unsigned short kErrorSubtype = 0x0001;

} // namespace NZylNetwork::NOscar
