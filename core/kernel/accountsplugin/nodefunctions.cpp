/*
 * Reads and edits CNode trees, and brings a list node into step with a set of objects. The small
 * editing functions touch a node only where it differs and return whether they changed it.
 * CItemIndex finds a list's items by id, and those left in it at the end are the ones to remove.
 * CKeepInStepWalk::step() gathers, unpacks, indexes, keeps, appends and packs, in that order,
 * within a budget of objects and time; with m_rewrite set, the rewrite takes the place of both the
 * unpacking and the index.
 */
#include "nodefunctions.h"

#include "cardnodes.h"
#include "tags.h"

#include <zyl/kernel/iperson.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace NAccountsPlugins {

namespace {

bool hasTag(CNodePtr const& a_node, QString const& a_tag)
{
    return a_node && a_node->tag() == a_tag;
}

// A node with the tag holding an "id" child with the id.
CNodePtr objectNode(QString const& a_tag, QString const& a_id)
{
    auto const node = std::make_shared<NSerialize::CNode>(a_tag, QString());
    node->append(NTags::idTag, a_id);
    return node;
}

// An item's id as its node holds it: the index only compares it, and
// looking it up among the shared texts cost a good share of a walk.
QString itemId(CNodePtr const& a_node)
{
    return a_node->childText(NTags::idTag);
}

} // namespace

bool addTag(CNodePtr const& a_node, QString const& a_tag)
{
    if (a_node->value(a_tag))
        return false;
    a_node->append(a_tag, QString());
    return true;
}

bool removeTag(CNodePtr const& a_node, QString const& a_tag)
{
    return a_node->remove(a_tag) > 0;
}

CNodePtr ensureTag(CNodePtr const& a_node, QString const& a_tag)
{
    CNodePtr const found = a_node->value(a_tag);
    return found ? found : a_node->append(a_tag, QString());
}

// True only when the node changed. With a_remove an empty text takes the child away; without it
// the child stays and holds the empty text. Writing "A" over "A" returns false and touches
// nothing.
bool setTextToChild(CNodePtr const& a_node, QString const& a_tag, QString const& a_text, bool a_remove)
{
    CNodePtr const child = a_node->value(a_tag);
    if (a_remove && a_text.isEmpty())
        return child && a_node->remove(a_tag) > 0;
    if (child) {
        if (child->text() == a_text)
            return false;
        child->setText(a_text);
        return true;
    }
    a_node->append(a_tag, a_text);
    return true;
}

CNodePtr addObjectNode(CNodePtr const& a_parent, QString const& a_tag, QString const& a_id)
{
    return a_parent->append(objectNode(a_tag, a_id));
}

NodeSet childrenByTag(CNodePtr const& a_node, QString const& a_tag)
{
    NodeSet result;
    for (CNodePtr const& child : *a_node) {
        if (hasTag(child, a_tag))
            result.insert(child);
    }
    return result;
}

void removeChildNodes(CNodePtr const& a_node, NodeSet const& a_nodes)
{
    if (a_nodes.isEmpty())
        return;
    // One pass moves the kept children up in their order and cuts the tail, so removing many costs
    // one walk of the list rather than one for each.
    a_node->erase(std::remove_if(a_node->begin(), a_node->end(),
                      [&](CNodePtr const& a_child) { return a_nodes.contains(a_child); }),
        a_node->end());
}

QString loadTag(CNodePtr const& a_node, QString const& a_expectedTag, QString const& a_childTag)
{
    return hasTag(a_node, a_expectedTag) ? childText(a_node, a_childTag) : QString();
}

void loadCaption(Ptr<IPerson> const& a_person, CNodePtr const& a_node)
{
    QString const caption = childText(a_node, NTags::captionTag);
    // An empty caption leaves the person's own as it is; saveCaption() likewise keeps no child for
    // an empty one.
    if (!caption.isEmpty())
        a_person->setPureCaption(caption);
}

bool saveCaption(Ptr<IPerson> const& a_person, CNodePtr const& a_node)
{
    return setTextToChild(a_node, NTags::captionTag, a_person->pureCaption(), true);
}

bool isAccountNode(CNodePtr const& a_node)
{
    return hasTag(a_node, NTags::accountTag);
}

bool isGroupsNode(CNodePtr const& a_node)
{
    return hasTag(a_node, NTags::groupsTag);
}

bool isGroupNode(CNodePtr const& a_node)
{
    return hasTag(a_node, NTags::groupTag);
}

bool isZylContactsNode(CNodePtr const& a_node)
{
    return hasTag(a_node, NTags::zylContactsTag);
}

bool isZylContactNode(CNodePtr const& a_node)
{
    return hasTag(a_node, NTags::zylContactTag);
}

bool isContactsNode(CNodePtr const& a_node)
{
    return hasTag(a_node, NTags::contactsTag);
}

bool isContactNode(CNodePtr const& a_node)
{
    return hasTag(a_node, NTags::contactTag);
}

CItemIndex::CItemIndex(
    CNodePtr const& a_list, QString const& a_itemTag, size_t a_count, std::optional<QSet<QString>> a_only)
    : m_list(a_list)
    , m_itemTag(a_itemTag)
    , m_only(std::move(a_only))
{
    indexMore(a_count);
}

// Resumes at m_indexed and returns true when the list is read to its end. Children with other tags
// cost budget too. With 250 children and 100 a call, the calls read 100, 100 and 50; the third
// returns true and leaves 50 of its budget.
bool CItemIndex::indexMore(size_t& a_budget)
{
    // No id to keep: no node to read.
    if (m_only && m_only->isEmpty())
        return true;
    size_t const left = size_t(m_list->size() - m_indexed);
    size_t const count = std::min(left, a_budget);
    for (int const end = m_indexed + int(count); m_indexed < end; ++m_indexed) {
        CNodePtr const& child = m_list->at(m_indexed);
        if (!hasTag(child, m_itemTag))
            continue;
        QString const id = itemId(child);
        // With m_only set, items under other ids stay out of the index, and so removeRest() cannot
        // remove them.
        if (!m_only || m_only->contains(id))
            m_byIdHash.insert(qHash(id), child);
    }
    a_budget -= count;
    return count == left;
}

CNodePtr CItemIndex::extractById(QString const& a_id)
{
    uint const hash = qHash(a_id);
    // Different ids may share a hash, so each entry under it is compared by the id in its node.
    // The node is copied before erase() ends the iterator.
    for (auto it = m_byIdHash.find(hash); it != m_byIdHash.end() && it.key() == hash; ++it) {
        if (itemId(it.value()) == a_id) {
            CNodePtr const node = it.value();
            m_byIdHash.erase(it);
            return node;
        }
    }
    return CNodePtr();
}

CNodePtr CItemIndex::extractFirst(std::function<bool(CNodePtr const& a_node)> const& a_accepts)
{
    for (auto it = m_byIdHash.begin(); it != m_byIdHash.end(); ++it) {
        if (a_accepts(it.value())) {
            CNodePtr const node = it.value();
            m_byIdHash.erase(it);
            return node;
        }
    }
    return CNodePtr();
}

// Has its meaning only after each item to keep was extracted: whatever is still indexed is taken
// out of the list.
bool CItemIndex::removeRest()
{
    if (!hasRest())
        return false;
    NodeSet rest;
    for (CNodePtr const& node : qAsConst(m_byIdHash))
        rest.insert(node);
    removeChildNodes(m_list, rest);
    m_byIdHash.clear();
    return true;
}

namespace {

// A step's work in batches, shared by every phase it runs: the objects
// left and the deadline, looked at between batches. The first batch always
// runs, so that a walk moves on a turn that began late.
class CStepBudget
{
public:
    CStepBudget(size_t a_count, QDeadlineTimer const& a_deadline)
        : m_left(a_count)
        , m_deadline(a_deadline)
    {
    }

    // Runs a_batch(count) until it answers true (the phase is over) or the
    // budget is spent; each batch costs its whole count.
    template <class Batch> bool spend(size_t a_batchSize, Batch const& a_batch)
    {
        // A budget of 250 in batches of 100 runs 100, 100 and 50. The deadline counts only after a
        // first batch, which may belong to an earlier phase of the same step. A spent budget gives
        // false even when the phase has nothing to do; it then ends on a later step.
        while (m_left > 0 && !(m_started && m_deadline.hasExpired())) {
            size_t const count = std::min(a_batchSize, m_left);
            m_left -= count;
            m_started = true;
            if (a_batch(count))
                return true;
        }
        return false;
    }

private:
    size_t m_left;
    QDeadlineTimer m_deadline;
    bool m_started = false;
};

} // namespace

// True when the walk is over. A phase that ends lets the next begin in the same step on what is
// left of the budget; one that does not end returns false, and the next call resumes at m_phase.
bool CKeepInStepWalk::step(size_t a_count, QDeadlineTimer const& a_deadline)
{
    CStepBudget budget(a_count, a_deadline);
    if (m_phase == Gathering) {
        if (!budget.spend(kBatch, m_gather))
            return false;
        m_gather = nullptr;
        m_phase = Unpacking;
    }
    if (m_phase == Unpacking) {
        bool const unpacked = budget.spend(kBatch, [this](size_t a_batch) {
            return m_rewrite ? m_rewrite->indexMore(a_batch) : m_unpack.unpackMore(a_batch);
        });
        if (!unpacked)
            return false;
        if (!m_rewrite)
            m_unpack.finish();
        // The rewrite indexed the items as it read them.
        m_phase = m_rewrite ? Keeping : Indexing;
    }
    if (m_phase == Indexing) {
        bool const indexed = budget.spend(kBatch, [this](size_t a_batch) { return m_index.indexMore(a_batch); });
        if (!indexed)
            return false;
        m_phase = Keeping;
    }
    if (m_phase == Keeping) {
        if (!budget.spend(kBatch, m_keep))
            return false;
        // Its objects, and a marked walk's marks, are no longer needed
        // while the new block is made.
        m_keep = nullptr;
        m_phase = Appending;
    }
    if (m_phase == Appending) {
        // New nodes wait in m_added until here, so the list keeps its length while its items are
        // indexed and looked up. With a rewrite m_added is empty and the first batch ends the
        // phase.
        bool const appended = budget.spend(kBatch, [this](size_t a_batch) {
            for (; a_batch > 0 && !m_added.empty(); --a_batch) {
                m_list->append(m_added.begin()->second);
                m_added.erase(m_added.begin());
            }
            return m_added.empty();
        });
        if (!appended)
            return false;
        // The removal stands left of || because it must run even when m_changed is already true.
        // For a rewrite this only asks whether items were left.
        m_changed = (m_rewrite ? m_rewrite->hasRest() : m_index.removeRest()) || m_changed;
        m_phase = m_packWhole || m_rewrite ? Packing : Over;
    }
    // A list whose items packed as they were keeps its block.
    if (m_phase == Packing && m_rewrite) {
        // The exchange hands the twin over once, before any rewriting, even if the phase takes
        // several steps.
        if (m_twin)
            m_rewrite->shareWith(std::exchange(m_twin, nullptr));
        if ((m_changed || m_rewritten)
            && !budget.spend(kBatch, [this](size_t a_batch) { return m_rewrite->rewriteMore(a_batch); }))
            return false;
        m_rewrite.reset();
        m_phase = Over;
    }
    if (m_phase == Packing) {
        if (!m_pack)
            m_pack.emplace(m_list);
        if (!budget.spend(kBatch, [this](size_t a_batch) { return m_pack->packMore(a_batch); }))
            return false;
        m_pack.reset();
        m_phase = Over;
    }
    return true;
}

void CKeepInStepWalk::pickMarked(QSet<QString> a_ids)
{
    if (m_list->isPacked())
        m_rewrite.emplace(m_list, m_itemTag, NTags::idTag, std::move(a_ids));
    else
        m_index = CItemIndex(m_list, m_itemTag, 0, std::move(a_ids));
}

void CKeepInStepWalk::packWhenOver()
{
    m_packWhole = true;
    // Decided before the first step: a marked walk rewrites its ids alone.
    if (m_phase == Unpacking && !m_rewrite && (m_list->isPacked() || m_list->isEmpty()))
        m_rewrite.emplace(m_list, m_itemTag, NTags::idTag);
}

// Finds the item's node or makes one, which sets m_changed. Without a rewrite a new node goes to
// m_added at once and, being shared, shows what the caller writes in it afterwards. With one, a
// new node joins the list only through putBack().
NSerialize::CPackedRewrite::Taken CKeepInStepWalk::nodeOf(QString const& a_id)
{
    if (m_rewrite) {
        if (NSerialize::CPackedRewrite::Taken taken = m_rewrite->take(a_id); taken.node)
            return taken;
    } else if (CNodePtr const node = m_index.extractById(a_id)) {
        return { node };
    }
    m_changed = true;
    CNodePtr const node = objectNode(m_itemTag, a_id);
    // The rewrite takes a new node once it is written.
    if (!m_rewrite)
        m_added.emplace(addedKey(a_id), node);
    return { node };
}

void CKeepInStepWalk::putBack(
    QString const& a_id, NSerialize::CPackedRewrite::Taken a_taken, NSerialize::CPackedBytes const& a_before)
{
    // Without a rewrite the node is already in the list or in m_added, so there is only a change
    // of its packed bytes to note.
    if (!m_rewrite) {
        m_rewritten = m_rewritten || a_taken.node->packed().data() != a_before.data();
        return;
    }
    // A negative slot marks a node made by nodeOf() rather than taken from the rewrite. Below,
    // put() stands left of || so that it runs for each taken item, even once m_rewritten is true.
    if (a_taken.slot < 0)
        m_rewrite->add(addedKey(a_id), std::move(a_taken.node));
    else
        m_rewritten = m_rewrite->put(std::move(a_taken)) || m_rewritten;
}

} // namespace NAccountsPlugins
