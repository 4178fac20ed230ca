/*
 * Copies a node tree depth first: tag and text, then each child by recursion, so that null
 * children keep their places.
 */
#include "nodesnapshot.h"

namespace NAccountsPlugins {

NSerialize::CNodePtr nodeSnapshot(NSerialize::CNodePtr const& a_root)
{
    if (!a_root)
        return a_root;
    auto copy = std::make_shared<NSerialize::CNode>(a_root->tag(), a_root->text());
    copy->reserve(a_root->size());
    for (NSerialize::CNodePtr const& child : *a_root)
        copy->push_back(nodeSnapshot(child));
    return copy;
}

} // namespace NAccountsPlugins
