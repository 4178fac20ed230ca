// The saved form of property sets: a "PC" node per set, holding
// its "P" property nodes and, for a named set, a "name" node; a property
// node holds one value node and a key node "N". A save updates the nodes in
// place and reports whether it changed any.

#include <weftline/reference/asserter.h>
#include <weftline/serialize/variant.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <weftline/smartobject/smartobjectbase.h>

#include <QHash>
#include <QScopedValueRollback>
#include <QSet>

using NSerialize::CNode;
using NSerialize::CNodePtr;

namespace {

// These tags are part of the stored data. After a change to one, nodes saved under the old tag are
// no longer recognised.
QString const kSetTag = QStringLiteral("PC");
QString const kNameTag = QStringLiteral("name");
QString const kPropertyTag = QStringLiteral("P");
QString const kKeyTag = QStringLiteral("N");

// The text of the first child of the tag; empty when there is none.
QString childText(CNodePtr const& a_node, QString const& a_tag)
{
    CNodePtr const child = a_node->value(a_tag);
    return child ? child->text() : QString();
}

// The children of the tag by the text of their first a_keyTag child; a later
// child of the same text takes an earlier one's place. All are unmatched.
struct Index
{
    QHash<QString, CNodePtr> byKey;
    // Plain addresses used as identities. When two children share a key, the earlier one stays
    // here but is no longer in byKey, so it can never be matched and is removed as a leftover.
    QSet<CNode*> unmatched;

    Index(CNodePtr const& a_parent, QString const& a_tag, QString const& a_keyTag)
    {
        for (CNodePtr const& child : *a_parent) {
            // Children with other tags are left out of the index and so survive removeUnmatched;
            // this is how a set keeps its name node.
            if (child->tag() != a_tag)
                continue;
            byKey.insert(childText(child, a_keyTag), child);
            unmatched.insert(child.get());
        }
    }

    CNodePtr match(QString const& a_key)
    {
        CNodePtr const found = byKey.value(a_key);
        if (found)
            unmatched.remove(found.get());
        return found;
    }

    // True when one went.
    bool removeUnmatched(CNode& a_parent) const
    {
        if (unmatched.isEmpty())
            return false;
        // Moves the kept children to the front in their old order, then erases the rest. It should
        // be the last use of the index, since unmatched may then hold addresses of freed nodes.
        auto const tail = std::remove_if(a_parent.begin(), a_parent.end(),
            [this](CNodePtr const& a_child) { return unmatched.contains(a_child.get()); });
        a_parent.erase(tail, a_parent.end());
        return true;
    }
};

// SavedToAnyKind passes for each kind and SavedToKind1 only for LocalSerialize; NotSaved falls to
// the default and is refused.
bool savesTo(int a_mode, NSerialize::SerializeType a_kind)
{
    switch (a_mode) {
    case CPropertiesContainerEx::SavedToAnyKind:
        return true;
    case CPropertiesContainerEx::SavedToKind1:
        return a_kind == NSerialize::LocalSerialize;
    default:
        return false;
    }
}

} // namespace

bool CPropertiesContainerEx::save(CNodePtr a_setNode, NSerialize::SerializeType a_kind)
{
    // A refused kind leaves the node as it is and reports no change.
    if (!savesTo(m_serializeMode, a_kind))
        return false;
    ZYL_ASSERT(a_setNode);
    Index index(a_setNode, kPropertyTag, kKeyTag);
    bool changed = false;
    for (auto entry = constBegin(); entry != constEnd(); ++entry) {
        CNodePtr property = index.match(entry.key());
        if (!property) {
            // The new node has a key but no value yet, so the comparison below finds nothing equal
            // and goes on to write the value.
            property = a_setNode->append(kPropertyTag, QString());
            property->append(kKeyTag, entry.key());
            changed = true;
        }
        QList<QVariant> const saved = NSerialize::toVariantList(property);
        // An equal value leaves the node alone, so saving twice without a change reports false the
        // second time. With 5 saved and 6 in the set, the node is rewritten.
        if (saved.size() == 1 && saved.first() == entry.value())
            continue;
        property->clear();
        property->append(NSerialize::fromVariant(entry.value()));
        // clear() dropped the key node along with the old value, so it has to be added again.
        property->append(kKeyTag, entry.key());
        changed = true;
    }
    // What is still unmatched belongs to properties that are no longer in the set.
    if (index.removeUnmatched(*a_setNode))
        changed = true;
    return changed;
}

void CPropertiesContainerEx::load(CNodePtr const& a_setNode, NSerialize::SerializeType a_kind)
{
    if (!a_setNode)
        return;
    QScopedValueRollback<bool> const loading(m_loading, true);
    if (a_kind == NSerialize::LocalSerialize && m_serializeMode == NotSaved)
        m_serializeMode = SavedToKind1;
    else if (a_kind == NSerialize::ServerSerialize)
        m_serializeMode = SavedToAnyKind;
    for (CNodePtr const& child : *a_setNode) {
        CNodePtr const key = child->value(kKeyTag);
        if (!key)
            continue;
        QList<QVariant> const values = NSerialize::toVariantList(child);
        if (values.size() == 1)
            setValue(key->text(), values.first());
    }
}

bool _CSmartObjectEx::saveProperties(NSerialize::SerializeType a_kind, CNodePtr& a_node)
{
    ZYL_ASSERT(a_node);
    // With no sets left the whole node is emptied, which counts as a change only if it held
    // something.
    if (m_properties.isEmpty()) {
        if (a_node->isEmpty())
            return false;
        a_node->clear();
        return true;
    }
    Index index(a_node, kSetTag, kNameTag);
    bool changed = false;
    for (auto entry = m_properties.begin(); entry != m_properties.end(); ++entry) {
        CNodePtr setNode = index.match(entry.key());
        bool const isNew = !setNode;
        // Kept apart from a_node until it is known to have content. A set that is empty or not
        // saved to this kind therefore adds no node.
        if (isNew)
            setNode = std::make_shared<CNode>(kSetTag);
        if (entry.value().save(setNode, a_kind))
            changed = true;
        if (isNew && !setNode->isEmpty()) {
            // The set with the empty key gets no name node; childText then gives an empty name on
            // loading, which leads back to the same set.
            if (!entry.key().isEmpty())
                setNode->append(kNameTag, entry.key());
            a_node->append(setNode);
            changed = true;
        }
    }
    if (index.removeUnmatched(*a_node))
        changed = true;
    return changed;
}

bool _CSmartObjectEx::saveFlags(NSerialize::SerializeType, CNodePtr&)
{
    return false;
}

void _CSmartObjectEx::loadProperties(CNodePtr const& a_node, NSerialize::SerializeType a_kind)
{
    if (!a_node)
        return;
    // propertiesSet creates a set that does not exist yet. Sets the node does not mention stay as
    // they are.
    for (CNodePtr const& child : *a_node)
        propertiesSet(childText(child, kNameTag)).load(child, a_kind);
}

void _CSmartObjectEx::loadFlags(CNodePtr const& a_node, NSerialize::SerializeType a_kind)
{
    Q_UNUSED(a_node);
    Q_UNUSED(a_kind);
}
