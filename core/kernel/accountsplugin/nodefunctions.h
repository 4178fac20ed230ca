#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <weftline/serialize/node.h>

#include <QHashFunctions>
#include <QList>
#include <QMultiHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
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
    CItemIndex(CNodePtr const& a_list, QString const& a_itemTag);

    // The node with the id, taken out of the index; null when none is left.
    // Of two nodes with one id, which comes first is not defined.
    CNodePtr extractById(QString const& a_id);
    // The first node left, in no defined order, that the test accepts,
    // taken out of the index; null when none does.
    CNodePtr extractFirst(std::function<bool(CNodePtr const& a_node)> const& a_accepts);
    bool hasRest() const { return !m_byId.isEmpty(); }
    // Removes from the list every node never taken; true when any went.
    bool removeRest();

private:
    CNodePtr m_list;
    QMultiHash<QString, CNodePtr> m_byId;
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

template <class T> IdentifiedObjects<T> sortedById(QList<Ptr<T>> const& a_objects)
{
    IdentifiedObjects<T> objects;
    objects.reserve(size_t(a_objects.size()));
    for (Ptr<T> const& object : a_objects)
        objects.push_back({ object->id(), object });
    return sortedById(std::move(objects));
}

template <class T> IdentifiedObjects<T> sortedById(Ptr<IIterator<T>> const& a_iterator)
{
    IdentifiedObjects<T> objects;
    objects.reserve(size_t(a_iterator->count()));
    for (; a_iterator->isValid(); a_iterator->next()) {
        Ptr<T> const object = a_iterator->value();
        objects.push_back({ object->id(), object });
    }
    return sortedById(std::move(objects));
}

// Keeps the a_itemTag children of the list in step with the objects: a node
// per object, in place when it was there, appended in the objects' order
// when not; nodes of no object (or repeating an id) removed. Children with
// other tags stay. a_write(item, node) fills an item's node and answers
// whether it changed it. True when anything changed.
template <class T, class Write>
bool keepInStep(
    CNodePtr const& a_list, QString const& a_itemTag, IdentifiedObjects<T> const& a_objects, Write const& a_write)
{
    CItemIndex index(a_list, a_itemTag);
    bool changed = false;
    for (IdentifiedObject<T> const& item : a_objects) {
        CNodePtr node = index.extractById(item.id);
        if (!node) {
            node = addObjectNode(a_list, a_itemTag, item.id);
            changed = true;
        }
        if (a_write(item, node))
            changed = true;
    }
    return index.removeRest() || changed;
}

} // namespace NAccountsPlugins
