#pragma once

#include <QString>

// The element and attribute names of a smile-table file.
namespace NSmiles::NTags {
extern QString const smilesTag;
extern QString const smileTag;
extern QString const specifyTag;
extern QString const instanceTag;
extern QString const nameTag;
extern QString const mainTag;
extern QString const altAttr;
extern QString const regExpAttr;
} // namespace NSmiles::NTags
