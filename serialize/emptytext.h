#pragma once

#include "valuetags.h"

#include <weftline/serialize/node.h>

namespace NSerialize {

// An element holds no text node for an empty text, so it reads back null.
// An empty (not null) string value is written with an empty CDATA section
// instead, which a DOM parse keeps, so that it survives a save and a load.
// Only string values: for every other tag empty and null read the same.
inline bool marksEmptyText(QString const& a_tag, QString const& a_text, bool a_hasChildren)
{
    return !a_hasChildren && !a_text.isNull() && a_text.isEmpty() && a_tag == kStringTag;
}

} // namespace NSerialize
