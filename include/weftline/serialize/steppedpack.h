#pragma once

#include <weftline/serialize/node.h>
#include <weftline/serialize/packedbytes.h>

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <vector>

namespace NSerialize {

class CPackedReader;

// A packed list's children made a slice at a time, for a list too long for
// one turn of the GUI thread: the list stays packed, and whole, until
// finish() hands it the children. It must not change from the first
// unpackMore() until then; one made and never used holds nothing of the
// list's block, which a walk that rewrites the list lets go.
class CSteppedUnpack
{
public:
    explicit CSteppedUnpack(CNodePtr a_list);
    ~CSteppedUnpack();
    CSteppedUnpack(CSteppedUnpack const&) = delete;
    CSteppedUnpack& operator=(CSteppedUnpack const&) = delete;

    // Makes up to a_count more children; true once every one is made.
    bool unpackMore(size_t a_count);
    // The list holds the children made; every one must be.
    void finish();

private:
    void start();

    CNodePtr m_list;
    bool m_started = false;
    CPackedBytes m_bytes;
    std::unique_ptr<CPackedReader> m_reader;
    bool m_more = false;
    CNode::Children m_children;
};

// A list's children packed into one block a slice at a time, for a list too
// long for one turn: the list keeps its children until the last slice is
// packed and then holds the block; the children it held are freed a slice
// at a time after, and a slice a turn when the pack is dropped first. It
// must not change until the block is in.
class CSteppedPack
{
public:
    explicit CSteppedPack(CNodePtr a_list);
    ~CSteppedPack();
    CSteppedPack(CSteppedPack const&) = delete;
    CSteppedPack& operator=(CSteppedPack const&) = delete;

    // Packs, or frees, up to a_count more children; true once every one is
    // freed, or once a node below is found held outside the tree, which
    // leaves the list as it is.
    bool packMore(size_t a_count);

private:
    // The chunk the next child is packed into.
    QByteArray& openChunk();

    CNodePtr m_list;
    int m_next = 0;
    bool m_refused = false;
    // The block's bytes so far, in chunks of a few megabytes, each mapped on
    // its own: joined, they are let go one by one.
    std::vector<QByteArray> m_chunks;
    // The children the list held before its block, freed from the last.
    CNode::Children m_packed;
};

} // namespace NSerialize
