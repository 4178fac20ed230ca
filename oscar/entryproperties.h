#pragma once

#include "oscarheaders.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NOscar {

// The item types of the server-side list that the kernel hears of.
constexpr unsigned short kContactItemType = 0;
constexpr unsigned short kGroupItemType = 1;
constexpr unsigned short kPrivacyItemType = 4;
constexpr unsigned short kIconItemType = 20;
// A second kind of contact item, found by name like kContactItemType.
constexpr unsigned short kOtherContactItemType = 25;

// What a list item tells the kernel: a group its caption alone; any other
// item its uin and the properties its known TLVs carry.
QHash<QString, QVariant> entryProperties(_LIST_ENTRY const& a_entry);

} // namespace NZylNetwork::NOscar
