#pragma once

#include <weftline/serialize/node.h>

#include <QByteArray>
#include <QString>

#include <vector>

// A node's subtree packed into bytes, in document order: the count of its
// children, then for each child its tag (a number of the tag table, or the
// tag itself), its text (null, Latin-1, UTF-16 or a
// uuid's 16 bytes, sized) and its own
// subtree the same way. Numbers and sizes are varints. A packed node's
// bytes are its subtree's, so a packed child is copied in as it is.
//
// The bytes are only ever made by packChildren(), never read from outside.
namespace NSerialize {

// The children's subtree; false, leaving a_out unspecified, when a node
// below is held outside the tree.
bool packChildren(CNode::Children const& a_children, QByteArray& a_out);
// The steps of packChildren(): the count, then each child.
void packCount(int a_count, QByteArray& a_out);
bool packChild(CNodePtr const& a_child, QByteArray& a_out);
// The chunk of a block made in chunks that the next bytes go into: a new one
// once the last is full. Reserved whole, a chunk is a mapping of its own,
// resident only as far as it is written, and given back when it goes.
QByteArray& openPackChunk(std::vector<QByteArray>& a_chunks);

// Reads a packed subtree node by node in document order.
class CPackedReader
{
public:
    explicit CPackedReader(CPackedBytes const& a_bytes);
    // Reads the one node whose bytes are a_from to a_to of a_bytes: a child
    // of the packed node, at depth 1.
    CPackedReader(CPackedBytes const& a_bytes, int a_from, int a_to);

    // The count of the packed node's own children.
    int topCount() const { return m_topCount; }

    // Moves to the next node; false after the last.
    bool next();
    // The current node: its depth below the packed node (its children at 1),
    // its tag, its text and how many children it has.
    int depth() const { return int(m_left.size()); }
    QString tag() const;
    QString text() const;
    int childCount() const { return m_childCount; }
    // The current node's tag number in the tag table, -1 when its tag is
    // spelled out.
    int tagNumber() const { return m_tagNumber; }
    // Where the current node's bytes begin, and where its own subtree's do
    // (the count of its children), from the start of the bytes.
    int nodeOffset() const { return m_nodeStart; }
    int subtreeOffset() const { return m_subtreeStart; }

private:
    unsigned readNumber();

    CPackedBytes m_bytes;
    char const* m_at = nullptr;
    char const* m_end = nullptr;
    int m_topCount = 0;
    // The children left to read at each depth above the current node.
    std::vector<int> m_left;
    int m_tagNumber = -1;
    char const* m_tagText = nullptr;
    unsigned m_tagHeader = 0;
    char const* m_text = nullptr;
    unsigned m_textHeader = 0;
    int m_childCount = 0;
    int m_nodeStart = 0;
    int m_subtreeStart = 0;
};

class CPackedReader;

// The reader's current node, a child of the packed node, with its own
// subtree packed apart (a copy of its bytes); the reader moves on to the
// next child, a_more false after the last.
CNodePtr readPackedChild(CPackedReader& a_reader, CPackedBytes const& a_bytes, bool& a_more);

// The child of the packed node whose bytes are a_from to a_to, as
// readPackedChild() makes it.
CNodePtr readPackedChildAt(CPackedBytes const& a_bytes, int a_from, int a_to);

} // namespace NSerialize
