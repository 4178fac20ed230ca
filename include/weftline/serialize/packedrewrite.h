#pragma once

#include <weftline/serialize/node.h>
#include <weftline/serialize/packedbytes.h>

#include <QByteArray>
#include <QMultiHash>
#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace NSerialize {

class CPackedBlockWriter;
class CPackedListReader;

// A packed (or empty) list's items brought in line one at a time, for a
// walk over every item of a long list, or over the items of some ids: each
// item is a node only while it is written, and goes back as bytes at once,
// so that the walk never holds a node per item beside the list's block. The list keeps its block until the
// rewrite is over and then holds the new one: the items taken in their
// places (their old bytes when they packed the same), the added ones after
// the list's last child in the order of their keys, the bytes of every other
// child as they were; the items never taken go. The list must not change
// until then.
class CPackedRewrite
{
public:
    // Rewrites the list's a_itemTag children, known by their first a_idTag
    // child's text; given a_only, those of its ids alone, the others kept
    // as they are like children that are no items.
    CPackedRewrite(CNodePtr a_list, QString const& a_itemTag, QString const& a_idTag,
        std::optional<QSet<QString>> a_only = std::nullopt);
    ~CPackedRewrite();
    CPackedRewrite(CPackedRewrite const&) = delete;
    CPackedRewrite& operator=(CPackedRewrite const&) = delete;

    // Reads up to a_count more of the list's children, noting each item by
    // its id; true once every one is read.
    bool indexMore(size_t a_count);

    // An item taken to be written: a node of its own, its subtree packed.
    struct Taken
    {
        CNodePtr node;
        int slot = -1;
    };
    // The item of the id, taken out of the index; a null node when none is
    // left. Of two items of one id, which comes first is not defined.
    Taken take(QString const& a_id);
    // The item written goes back in its place; true when its bytes changed.
    // Throws when a node below is held outside the item.
    bool put(Taken a_taken);
    // A new item, after the list's last child, among the new ones in the
    // order of a_key, and in the order added for one key. Throws as put()
    // does.
    void add(QString const& a_key, CNodePtr a_item);
    // True when an item read is not taken: it goes at the rewrite. Asked
    // before rewriteMore(), as are take(), put() and add().
    bool hasRest() const { return !m_byIdHash.isEmpty(); }
    // Another tree's block that the new one may equal (the service's copy
    // of a list stores what the local file does), asked for as the rewrite
    // begins: while the new bytes are its own, none is written, and a list
    // that comes out as it holds it, shared, instead of a block of its own.
    void shareWith(std::function<CPackedBytes()> a_twin) { m_twinOf = std::move(a_twin); }

    // Packs up to a_count more runs of children into the new block; true
    // once the list holds it.
    bool rewriteMore(size_t a_count);

private:
    // Where bytes packed anew are in m_written; chunk -1: nowhere.
    struct Written
    {
        int chunk = -1;
        int at = 0;
        int size = 0;
    };
    // A run of children kept as they are, or one item, as bytes of the old
    // block; a rewritten item's new bytes are written.
    struct Slot
    {
        int from = 0;
        int to = 0;
        bool item = false;
        bool taken = false;
        Written written;
    };

    // With no id to rewrite, the children are one run, read no further.
    void keepEveryChild();
    void appendWritten(Written const& a_written);
    // The new block's next bytes: passed over while they are the twin's,
    // else written.
    void writeOut(char const* a_data, int a_size);
    // The twin's bytes matched so far are written: the new block parts
    // from it.
    void leaveTwin();
    // The new block, made at its first byte written.
    CPackedBlockWriter& block();
    // The new block's size, its count of children taking a_countSize.
    int newSize(int a_countSize) const;

    CNodePtr m_list;
    CPackedBytes m_bytes;
    std::unique_ptr<CPackedListReader> m_reader;
    QString m_idTag;
    std::optional<QSet<QString>> m_only;
    std::vector<Slot> m_slots;
    // Slots of the items not taken, by the hash of the id.
    QMultiHash<uint, int> m_byIdHash;
    int m_otherCount = 0;
    int m_takenCount = 0;
    // The bytes of the items rewritten and appended, in chunks.
    std::vector<QByteArray> m_written;
    std::multimap<QString, Written> m_added;
    QByteArray m_scratch;
    // The rewrite's place: the next slot, then the added items left.
    size_t m_nextSlot = 0;
    bool m_rewriting = false;
    // The children of the new block, and its bytes.
    int m_count = 0;
    int m_size = 0;
    std::unique_ptr<CPackedBlockWriter> m_block;
    std::function<CPackedBytes()> m_twinOf;
    CPackedBytes m_twin;
    int m_twinAt = 0;
};

} // namespace NSerialize
