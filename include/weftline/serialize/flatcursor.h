#pragma once

#include <weftline/serialize/flattree.h>

#include <memory>
#include <vector>

namespace NSerialize {

class CPackedReader;

// Goes through a flat tree's nodes in document order, a packed entry's
// nodes read from its bytes as they come. The tree must outlive it.
class CFlatCursor
{
public:
    explicit CFlatCursor(CFlatTree const& a_tree);
    ~CFlatCursor();
    CFlatCursor(CFlatCursor const&) = delete;
    CFlatCursor& operator=(CFlatCursor const&) = delete;

    // Moves to the next node; false after the last.
    bool next();
    // The current node, valid until the next move.
    FlatNode const& node() const { return *m_node; }
    bool hasChildren() const { return m_hasChildren; }

private:
    std::vector<FlatNode> const& m_nodes;
    // The next entry of the flat tree.
    size_t m_at = 0;
    FlatNode const* m_node = nullptr;
    bool m_hasChildren = false;
    // The packed entry being read, and the node read last from it.
    std::unique_ptr<CPackedReader> m_reader;
    int m_packedDepth = 0;
    FlatNode m_read;
};

} // namespace NSerialize
