#pragma once

#include <weftline/serialize/node.h>

#include <QList>
#include <QVariant>

namespace NSerialize {

// Value nodes: one childless node whose tag names the type ("B", "I", "D",
// "S", "date", "b_array") and whose text holds the value.

// Null for a type without a value node.
CNodePtr fromVariant(QVariant const& a_value);

// Invalid for a null node or a tag that is no value tag.
QVariant toVariant(CNodePtr const& a_node);

// The values of the children, leaving out those that read as null.
QList<QVariant> toVariantList(CNodePtr const& a_node);

} // namespace NSerialize
