#pragma once

#include <weftline/serialize/node.h>
#include <weftline/serialize/packedbytes.h>

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace NSerialize {

class CPackedListReader;

// A packed list's items of some ids made nodes, its other children left as
// bytes, a slice at a time: the save of a few changed items of a long list
// costs those items, not the list. The picked items are the children of
// picked(), in the list's order, to change, remove and append to there; the
// splice puts them back into a new block: those still there in their
// places, the appended ones after the list's last child, and the bytes of
// every child not picked copied as they are. The list must not change
// until the splice is over.
class CPackedSplice
{
public:
    // Picks the list's a_itemTag children whose first a_idTag child's text
    // is one of a_ids.
    CPackedSplice(CNodePtr a_list, QString const& a_itemTag, QString const& a_idTag, QSet<QString> a_ids);
    ~CPackedSplice();
    CPackedSplice(CPackedSplice const&) = delete;
    CPackedSplice& operator=(CPackedSplice const&) = delete;

    // Reads up to a_count more of the list's children; true once every one
    // is read.
    bool pickMore(size_t a_count);
    CNodePtr const& picked() const { return m_picked; }
    // The ids of picked()'s children as they were picked, in their order:
    // read once, as the splice met them.
    std::vector<QString> const& pickedIds() const { return m_pickedIds; }
    // Packs up to a_count more runs of children or picked items into the
    // new block; true once the list holds it. Throws, leaving the list as
    // it was, when a picked item is held outside picked().
    bool spliceMore(size_t a_count);

private:
    // A run of children not picked, as bytes of the old block, or one
    // picked item.
    struct Slot
    {
        int from = 0;
        int to = 0;
        bool picked = false;
        std::weak_ptr<CNode> item;
    };

    void keepBytes(int a_from, int a_to);
    QByteArray& openChunk();

    CNodePtr m_list;
    CPackedBytes m_bytes;
    std::unique_ptr<CPackedListReader> m_reader;
    QString m_itemTag;
    QSet<QString> m_ids;
    CNodePtr m_picked;
    std::vector<QString> m_pickedIds;
    int m_keptCount = 0;
    std::vector<Slot> m_slots;
    // The splice's place: the next slot, and the next child of picked().
    size_t m_nextSlot = 0;
    int m_nextPicked = 0;
    bool m_splicing = false;
    std::vector<QByteArray> m_chunks;
};

} // namespace NSerialize
