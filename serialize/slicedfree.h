#pragma once

#include <weftline/serialize/node.h>

namespace NSerialize {

// Frees the nodes a slice per turn of the application's event loop, for
// nodes let go all at once that would take one turn too long to free (the
// old children of a list whose stepped walk was dropped). Left at the
// process's end, the rest go with its pages.
void freeInSlices(CNode::Children a_nodes);

} // namespace NSerialize
