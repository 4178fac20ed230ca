#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <weftline/serialize/node.h>
#include <weftline/serialize/packedrewrite.h>
#include <weftline/serialize/steppedpack.h>

#include <QDeadlineTimer>
#include <QHash>
#include <QHashFunctions>
#include <QMultiHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class IPerson;

namespace NSerialize {
// Sets of nodes hold them by identity, not by content.
inline uint qHash(CNodePtr const& a_node, uint a_seed = 0) noexcept
{
    return ::qHash(static_cast<void const*>(a_node.get()), a_seed);
}
} // namespace NSerialize

// The small vocabulary in which the contact list and the property files are
// read and written. Every node given must be present unless said otherwise.
namespace NAccountsPlugins {

using NSerialize::CNodePtr;
using NodeSet = QSet<CNodePtr>;

// Appends an empty child with the tag unless one is there; true when added.
bool addTag(CNodePtr const& a_node, QString const& a_tag);
// Removes every child with the tag; true when there was one.
bool removeTag(CNodePtr const& a_node, QString const& a_tag);
// The first child with the tag, appended empty when there is none.
CNodePtr ensureTag(CNodePtr const& a_node, QString const& a_tag);
// Gives the first child with the tag the text (appending one when needed);
// with a_remove, an empty text removes every such child. True when the tree
// changed.
bool setTextToChild(CNodePtr const& a_node, QString const& a_tag, QString const& a_text, bool a_remove);
// Appends a child with the tag holding an "id" child with the id (also an
// empty one), and answers it.
CNodePtr addObjectNode(CNodePtr const& a_parent, QString const& a_tag, QString const& a_id);
NodeSet childrenByTag(CNodePtr const& a_node, QString const& a_tag);
// Removes those of the node's children that the set holds, by identity; the
// others keep their order.
void removeChildNodes(CNodePtr const& a_node, NodeSet const& a_nodes);
// The text of the first a_childTag child when the node is present and tagged
// a_expectedTag; empty otherwise.
QString loadTag(CNodePtr const& a_node, QString const& a_expectedTag, QString const& a_childTag);
// A non-empty "caption" child becomes the person's pure caption; a null node
// changes nothing.
void loadCaption(Ptr<IPerson> const& a_person, CNodePtr const& a_node);
// Writes the pure caption, removing every "caption" child when it is empty.
bool saveCaption(Ptr<IPerson> const& a_person, CNodePtr const& a_node);

// A present node with that tag; a null node answers false.
bool isAccountNode(CNodePtr const& a_node);
bool isGroupsNode(CNodePtr const& a_node);
bool isGroupNode(CNodePtr const& a_node);
bool isZylContactsNode(CNodePtr const& a_node);
bool isZylContactNode(CNodePtr const& a_node);
bool isContactsNode(CNodePtr const& a_node);
bool isContactNode(CNodePtr const& a_node);

// The item nodes of one list node by their id, built once, so that keeping
// n items in step costs O(n).
class CItemIndex
{
public:
    // Indexes the list's first a_count children now, the rest through
    // indexMore(); with a_only, only the nodes of those ids.
    CItemIndex(CNodePtr const& a_list, QString const& a_itemTag, size_t a_count = std::numeric_limits<size_t>::max(),
        std::optional<QSet<QString>> a_only = std::nullopt);

    // Indexes up to a_budget more children, taking them off the budget;
    // true when every child is.
    bool indexMore(size_t& a_budget);

    // The node with the id, taken out of the index; null when none is left.
    // Of two nodes with one id, which comes first is not defined.
    CNodePtr extractById(QString const& a_id);
    // The first node left, in no defined order, that the test accepts,
    // taken out of the index; null when none does.
    CNodePtr extractFirst(std::function<bool(CNodePtr const& a_node)> const& a_accepts);
    bool hasRest() const { return !m_byIdHash.isEmpty(); }
    // Removes from the list every node never taken; true when any went.
    bool removeRest();

private:
    CNodePtr m_list;
    QString m_itemTag;
    std::optional<QSet<QString>> m_only;
    int m_indexed = 0;
    // By the hash of the id, the id read again at a match: a copy of every
    // id of a large list took more than the rest of the index.
    QMultiHash<uint, CNodePtr> m_byIdHash;
};

// A live object with its id, read once.
template <class T> struct IdentifiedObject
{
    QString id;
    Ptr<T> object;
};

template <class T> using IdentifiedObjects = std::vector<IdentifiedObject<T>>;

// The objects in id order, so that a new tree lists them the same way at
// every run; the sort compares ids read beforehand, not the objects' own.
template <class T> IdentifiedObjects<T> sortedById(IdentifiedObjects<T> a_objects)
{
    std::sort(a_objects.begin(), a_objects.end(),
        [](IdentifiedObject<T> const& a_left, IdentifiedObject<T> const& a_right) { return a_left.id < a_right.id; });
    return a_objects;
}

// The objects of a walk, a batch at a time: next(a_count, a_objects) adds up
// to a_count more (or a few more, a batch being a whole) and answers false
// once none is left.
template <class T> using ObjectSource = std::function<bool(size_t a_count, IdentifiedObjects<T>& a_objects)>;

template <class T> ObjectSource<T> sourceOf(IdentifiedObjects<T> a_objects)
{
    auto const objects = std::make_shared<IdentifiedObjects<T>>(std::move(a_objects));
    auto const next = std::make_shared<size_t>(0);
    return [objects, next](size_t a_count, IdentifiedObjects<T>& a_out) {
        size_t const end = objects->size() - *next < a_count ? objects->size() : *next + a_count;
        a_out.insert(a_out.end(), objects->begin() + std::ptrdiff_t(*next), objects->begin() + std::ptrdiff_t(end));
        *next = end;
        return end < objects->size();
    };
}

// The marks of a walk gathered so far: every id marked, and by id the
// object of each one the list stores.
template <class T> struct MarkedObjects
{
    QSet<QString> ids;
    QHash<QString, Ptr<T>> stored;
};

// Gathers up to a_count more marks into a_marked (or a few more, an object
// bringing in its own); true once none is left.
template <class T> using MarkGather = std::function<bool(size_t a_count, MarkedObjects<T>& a_marked)>;

// The stored objects of gathered marks, a batch at a time.
template <class T> ObjectSource<T> sourceOf(std::shared_ptr<MarkedObjects<T> const> a_marked)
{
    auto const next = std::make_shared<typename QHash<QString, Ptr<T>>::const_iterator>(a_marked->stored.cbegin());
    return [a_marked, next](size_t a_count, IdentifiedObjects<T>& a_out) {
        for (; a_count > 0 && *next != a_marked->stored.cend(); --a_count, ++*next)
            a_out.push_back({ next->key(), next->value() });
        return *next != a_marked->stored.cend();
    };
}

// The iterator's objects, read as the walk goes: it runs over a copy of
// its set, so the live list may change meanwhile.
template <class T> ObjectSource<T> sourceOf(Ptr<IIterator<T>> const& a_iterator)
{
    return [a_iterator](size_t a_count, IdentifiedObjects<T>& a_out) {
        for (size_t taken = 0; taken < a_count && a_iterator->isValid(); ++taken, a_iterator->next()) {
            Ptr<T> const object = a_iterator->value();
            a_out.push_back({ object->id(), object });
        }
        return a_iterator->isValid();
    };
}

template <class T> IdentifiedObjects<T> sortedById(Ptr<IIterator<T>> const& a_iterator)
{
    IdentifiedObjects<T> objects;
    sourceOf(a_iterator)(std::numeric_limits<size_t>::max(), objects);
    return sortedById(std::move(objects));
}

// Keeps the a_itemTag children of the list in step with the objects: a node
// per object, in place when it was there, appended when not; nodes of no
// object (or repeating an id) removed. Children with other tags stay, and
// each item node is left packed (see CNode::pack()). Each
// step does a slice of the work, so that a long list can be walked over
// several turns of the GUI thread: the list's nodes indexed, then the
// objects kept in step, and at last the new nodes appended and the nodes
// left removed. Only the walk changes the list meanwhile. A walk given the
// ids it keeps (a_only) reads no other node but its id, and leaves it.
class CKeepInStepWalk
{
public:
    // How new nodes are appended: in the objects' order, or in id order
    // for a source of no order, so that a new tree lists them the same way
    // at every run.
    enum Order
    {
        ObjectsOrder,
        IdOrder,
    };
    // a_write(item, node) fills an item's node and answers whether it
    // changed it.
    template <class T, class Write>
    CKeepInStepWalk(CNodePtr const& a_list, QString const& a_itemTag, ObjectSource<T> a_source, Write a_write,
        Order a_order, std::optional<QSet<QString>> a_only = std::nullopt)
        : m_list(a_list)
        , m_itemTag(a_itemTag)
        , m_unpack(a_list)
        , m_index(a_list, a_itemTag, 0, std::move(a_only))
        , m_order(a_order)
    {
        keepFrom(std::move(a_source), std::move(a_write));
    }
    // The walk of marked objects alone (see markedWalk()), in id order; its
    // first phase gathers the marks, a batch at a time as the others go,
    // so that many marks take several steps.
    template <class T, class Write>
    CKeepInStepWalk(CNodePtr const& a_list, QString const& a_itemTag, MarkGather<T> a_gather, Write a_write)
        : CKeepInStepWalk(a_list, a_itemTag, ObjectSource<T>(), a_write, IdOrder, QSet<QString>())
    {
        m_phase = Gathering;
        auto const marked = std::make_shared<MarkedObjects<T>>();
        m_gather = [this, gather = std::move(a_gather), marked, a_write](size_t a_count) {
            if (!gather(a_count, *marked))
                return false;
            pickMarked(std::move(marked->ids));
            keepFrom(ObjectSource<T>(sourceOf(std::shared_ptr<MarkedObjects<T> const>(marked))), a_write);
            return true;
        };
    }
    CKeepInStepWalk(CKeepInStepWalk const&) = delete;
    CKeepInStepWalk& operator=(CKeepInStepWalk const&) = delete;

    // Does about a_count nodes' or objects' work over all its phases, and
    // no more batches once the deadline passed; true when the walk is over.
    bool step(size_t a_count, QDeadlineTimer const& a_deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // True when anything changed so far.
    bool changed() const { return m_changed; }
    // True when the list changed so far: a rewrite changes it at its end.
    bool changedList() const { return m_changed && !m_rewrite; }
    // The walk's last steps pack the list into one block. A whole walk of
    // a packed or empty list then writes the block item by item, never
    // holding a node for each.
    void packWhenOver();
    // A whole walk's new block of a packed or empty list that comes out as
    // a_twin() is, asked for as the block is written, holds it, shared.
    void shareBlockWith(std::function<NSerialize::CPackedBytes()> a_twin) { m_twin = std::move(a_twin); }

private:
    template <class T, class Write> void keepFrom(ObjectSource<T> a_source, Write a_write)
    {
        m_keep = [this, source = std::move(a_source), a_write](size_t a_count) {
            IdentifiedObjects<T> objects;
            bool const more = source(a_count, objects);
            for (IdentifiedObject<T> const& item : objects) {
                NSerialize::CPackedRewrite::Taken taken = nodeOf(item.id);
                NSerialize::CPackedBytes const before = taken.node->packed();
                if (a_write(item, taken.node))
                    m_changed = true;
                // Packed again once written: only a slice's items are held
                // as nodes.
                taken.node->pack(before);
                putBack(item.id, std::move(taken), before);
            }
            return !more;
        };
    }

    // The object's node: its own, or a new one appended at the end.
    NSerialize::CPackedRewrite::Taken nodeOf(QString const& a_id);
    // The node of the id, written, is in the list again. A write may change
    // a node and answer false (a change of one file alone): new bytes tell.
    void putBack(
        QString const& a_id, NSerialize::CPackedRewrite::Taken a_taken, NSerialize::CPackedBytes const& a_before);
    // The key in m_added of a new node.
    QString addedKey(QString const& a_id) const { return m_order == IdOrder ? a_id : QString(); }
    // The walk keeps the nodes of the ids alone in step: of a packed list,
    // a rewrite of their items alone, each a node only while it is written.
    void pickMarked(QSet<QString> a_ids);

    // Nodes or objects between two looks at the deadline.
    static constexpr size_t kBatch = 16;

    enum Phase
    {
        Gathering,
        Unpacking,
        Indexing,
        Keeping,
        Appending,
        Packing,
        Over,
    };

    CNodePtr m_list;
    QString m_itemTag;
    NSerialize::CSteppedUnpack m_unpack;
    std::optional<NSerialize::CSteppedPack> m_pack;
    std::optional<NSerialize::CPackedRewrite> m_rewrite;
    bool m_packWhole = false;
    std::function<NSerialize::CPackedBytes()> m_twin;
    CItemIndex m_index;
    Order m_order;
    Phase m_phase = Unpacking;
    bool m_changed = false;
    // True once a node written holds other bytes than before.
    bool m_rewritten = false;
    // By id, or all under one key, which keeps their order: sorted as they
    // come, and appended a slice at a time.
    std::multimap<QString, CNodePtr> m_added;
    // Gathers up to a_count more marks; true once none is left.
    std::function<bool(size_t a_count)> m_gather;
    // Keeps up to a_count more objects in step; true once none is left.
    std::function<bool(size_t a_count)> m_keep;
};

// The walk of the marked objects alone, by id: the nodes of a stored one
// kept in step as the whole walk over every object would, new ones appended
// in id order, every node of the others removed; the nodes of the ids not
// marked stay as they are.
template <class T, class Write>
std::unique_ptr<CKeepInStepWalk> markedWalk(
    CNodePtr const& a_list, QString const& a_itemTag, MarkGather<T> a_gather, Write a_write)
{
    return std::make_unique<CKeepInStepWalk>(a_list, a_itemTag, std::move(a_gather), std::move(a_write));
}

// Gathers the marks of one kind: the objects marked themselves, then those
// that a_bringIn(other, resolve) brings in from each mark of the other kind;
// a_stored tells whether the list stores an object, when the batch that
// reaches it runs. The sets are the marks as the walk begins.
template <class T, class Other>
MarkGather<T> gatherMarks(QSet<Ptr<T>> const& a_own, QSet<Ptr<Other>> const& a_others,
    std::function<void(Ptr<Other> const& a_other, std::function<void(Ptr<T> const&)> const& a_resolve)> a_bringIn,
    std::function<bool(Ptr<T> const& a_object)> a_stored)
{
    struct Marks
    {
        QSet<Ptr<T>> own;
        QSet<Ptr<Other>> others;
        typename QSet<Ptr<T>>::const_iterator nextOwn;
        typename QSet<Ptr<Other>>::const_iterator nextOther;
    };
    auto const marks = std::make_shared<Marks>();
    marks->own = a_own;
    marks->others = a_others;
    marks->nextOwn = marks->own.cbegin();
    marks->nextOther = marks->others.cbegin();
    return [marks, bringIn = std::move(a_bringIn), stored = std::move(a_stored)](
               size_t a_count, MarkedObjects<T>& a_marked) {
        std::function<void(Ptr<T> const&)> const resolve = [&a_marked, &stored](Ptr<T> const& a_object) {
            QString const id = a_object->id();
            a_marked.ids.insert(id);
            // Of two objects of one id, a stored one is the id's.
            if (a_marked.stored.value(id) != a_object && stored(a_object))
                a_marked.stored.insert(id, a_object);
        };
        for (; a_count > 0 && marks->nextOwn != marks->own.cend(); --a_count, ++marks->nextOwn)
            resolve(*marks->nextOwn);
        for (; a_count > 0 && marks->nextOther != marks->others.cend(); --a_count, ++marks->nextOther)
            bringIn(*marks->nextOther, resolve);
        return marks->nextOwn == marks->own.cend() && marks->nextOther == marks->others.cend();
    };
}

// The whole walk at once, for lists a turn can hold.
template <class T, class Write>
bool keepInStep(CNodePtr const& a_list, QString const& a_itemTag, IdentifiedObjects<T> a_objects, Write const& a_write)
{
    CKeepInStepWalk walk(a_list, a_itemTag, sourceOf(std::move(a_objects)), a_write, CKeepInStepWalk::ObjectsOrder);
    walk.step(std::numeric_limits<size_t>::max());
    return walk.changed();
}

} // namespace NAccountsPlugins
