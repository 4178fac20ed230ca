#pragma once

#include <weftline/serialize/node.h>

namespace NAccountsPlugins {

// A copy of the tree that shares no node with it, for a reader on another
// thread while the serializer goes on changing the tree; null for null.
NSerialize::CNodePtr nodeSnapshot(NSerialize::CNodePtr const& a_root);

} // namespace NAccountsPlugins
