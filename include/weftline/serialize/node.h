#pragma once

#include <weftline/serialize/packedbytes.h>

#include <QString>
#include <QVector>

#include <memory>

namespace NSerialize {

class CNode;
using CNodePtr = std::shared_ptr<CNode>;

// One node of a serialisation tree: a tag, a text and the ordered children.
// Nodes are shared, never cloned.
//
// A node may hold its whole subtree packed into one immutable block of bytes
// instead of child nodes: a large list's items cost a few hundred bytes
// less each that way, and a list packed whole no node at all. Every access
// to the children unpacks them first, const ones too, making fresh child
// nodes, each holding its own subtree packed; the node itself stays.
class CNode
{
public:
    using Children = QVector<CNodePtr>;
    using iterator = Children::iterator;
    using const_iterator = Children::const_iterator;

    // Only the result of reading an empty document has an empty tag.
    CNode();
    explicit CNode(QString const& a_tag);
    CNode(QString const& a_tag, QString const& a_text);
    // A node holding its subtree packed: bytes a packed node gave.
    CNode(QString const& a_tag, QString const& a_text, CPackedBytes const& a_subtree);

    QString tag() const { return m_tag; }
    QString text() const { return m_text; }
    void setText(QString const& a_text) { m_text = a_text; }

    Children const& children() const;
    const_iterator begin() const { return children().begin(); }
    const_iterator end() const { return children().end(); }
    iterator begin();
    iterator end();
    int size() const;
    int capacity() const { return children().capacity(); }
    // Answered without unpacking.
    bool isEmpty() const { return m_packed.isEmpty() && m_children.isEmpty(); }
    CNodePtr const& at(int a_index) const { return children().at(a_index); }
    CNodePtr const& first() const { return children().first(); }
    CNodePtr const& last() const { return children().last(); }
    iterator erase(iterator a_first, iterator a_last);
    void clear();
    void reserve(int a_size);

    // A null node adds nothing and answers null.
    CNodePtr append(CNodePtr const& a_node);
    CNodePtr append(QString const& a_tag, QString const& a_text);

    // Removes every child with the tag; answers how many went.
    int remove(QString const& a_tag);

    // The first child with the tag, or null.
    CNodePtr value(QString const& a_tag) const;
    // The text of the first child with the tag, null when there is none;
    // read from the packed bytes as they are.
    QString childText(QString const& a_tag) const;

    // Packs the subtree below the node; false, changing nothing, when it has
    // no children or any node below is held elsewhere too, which would no
    // longer be part of the tree.
    bool pack();
    // As pack(), keeping a_previous, the bytes the node held before it was
    // unpacked, when the subtree packs into them again: an unchanged item
    // costs no new block, and stays shared with the snapshots that hold it.
    bool pack(CPackedBytes const& a_previous);
    bool isPacked() const { return !m_packed.isEmpty(); }
    // The packed subtree, empty when the node is not packed.
    CPackedBytes packed() const { return m_packed; }

private:
    friend class CSteppedUnpack;
    friend class CSteppedPack;
    friend class CPackedRewrite;
    Children& unpacked() const;
    // In place of the bytes the node held.
    void adoptChildren(Children a_children);
    // In place of the children the node held, which it answers.
    Children adoptPacked(CPackedBytes const& a_packed);

    QString m_tag;
    QString m_text;
    mutable Children m_children;
    mutable CPackedBytes m_packed;
};

} // namespace NSerialize
