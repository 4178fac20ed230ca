#include <weftline/serialize/packedrewrite.h>

#include "packedblockwriter.h"
#include "packedlistreader.h"
#include "packedtree.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace NSerialize {

CPackedRewrite::CPackedRewrite(
    CNodePtr a_list, QString const& a_itemTag, QString const& a_idTag, std::optional<QSet<QString>> a_only)
    : m_list(std::move(a_list))
    , m_bytes(m_list->packed())
    , m_idTag(a_idTag)
    , m_only(std::move(a_only))
{
    if (m_bytes.isEmpty())
        return;
    m_reader = std::make_unique<CPackedListReader>(m_bytes, a_itemTag, a_idTag);
    // Of some ids, each item rewritten and the run before it are slots, and
    // the run after the last.
    int const items = m_only ? std::min(m_reader->topCount(), m_only->size()) : m_reader->topCount();
    m_slots.reserve(m_only ? size_t(2 * items + 1) : size_t(items));
    m_byIdHash.reserve(items);
    if (m_only && m_only->isEmpty())
        keepEveryChild();
}

void CPackedRewrite::keepEveryChild()
{
    CPackedListReader::Child first;
    if (m_reader->next(first)) {
        m_slots.push_back({ first.from, m_bytes.size(), false, false, {} });
        m_otherCount = m_reader->topCount();
    }
    m_reader.reset();
}

CPackedRewrite::~CPackedRewrite() = default;

bool CPackedRewrite::indexMore(size_t a_count)
{
    CPackedListReader::Child child;
    for (size_t read = 0; read < a_count && m_reader && m_reader->next(child); ++read) {
        if (child.isItem && (!m_only || m_only->contains(child.id))) {
            m_byIdHash.insert(qHash(child.id), int(m_slots.size()));
            m_slots.push_back({ child.from, child.to, true, false, {} });
            continue;
        }
        ++m_otherCount;
        if (!m_slots.empty() && !m_slots.back().item && m_slots.back().to == child.from)
            m_slots.back().to = child.to;
        else
            m_slots.push_back({ child.from, child.to, false, false, {} });
    }
    if (m_reader && m_reader->atEnd()) {
        m_reader.reset();
        m_only.reset();
    }
    return !m_reader;
}

CPackedRewrite::Taken CPackedRewrite::take(QString const& a_id)
{
    uint const hash = qHash(a_id);
    for (auto it = m_byIdHash.find(hash); it != m_byIdHash.end() && it.key() == hash; ++it) {
        int const at = it.value();
        Slot& slot = m_slots[size_t(at)];
        CNodePtr node = readPackedChildAt(m_bytes, slot.from, slot.to);
        if (node->childText(m_idTag) != a_id)
            continue;
        m_byIdHash.erase(it);
        slot.taken = true;
        ++m_takenCount;
        return { std::move(node), at };
    }
    return {};
}

bool CPackedRewrite::put(Taken a_taken)
{
    Slot& slot = m_slots[size_t(a_taken.slot)];
    m_scratch.clear();
    if (!packChild(std::exchange(a_taken.node, nullptr), m_scratch))
        throw std::logic_error("a written item is held outside the list");
    bool const same = m_scratch.size() == slot.to - slot.from
        && std::memcmp(m_scratch.constData(), m_bytes.data() + slot.from, size_t(m_scratch.size())) == 0;
    if (same)
        return false;
    QByteArray& chunk = openPackChunk(m_written);
    slot.written = { int(m_written.size()) - 1, chunk.size(), m_scratch.size() };
    chunk.append(m_scratch);
    return true;
}

void CPackedRewrite::add(QString const& a_key, CNodePtr a_item)
{
    QByteArray& chunk = openPackChunk(m_written);
    int const at = chunk.size();
    if (!packChild(a_item, chunk))
        throw std::logic_error("an added item is held outside the list");
    m_added.emplace(a_key, Written { int(m_written.size()) - 1, at, chunk.size() - at });
}

void CPackedRewrite::appendWritten(Written const& a_written)
{
    QByteArray const& chunk = m_written[size_t(a_written.chunk)];
    writeOut(chunk.constData() + a_written.at, a_written.size);
}

void CPackedRewrite::writeOut(char const* a_data, int a_size)
{
    if (!m_twin.isEmpty()) {
        if (a_size <= m_twin.size() - m_twinAt && std::memcmp(m_twin.data() + m_twinAt, a_data, size_t(a_size)) == 0) {
            m_twinAt += a_size;
            return;
        }
        leaveTwin();
    }
    block().append(a_data, a_size);
}

void CPackedRewrite::leaveTwin()
{
    block().append(m_twin.data(), m_twinAt);
    m_twin = CPackedBytes();
}

CPackedBlockWriter& CPackedRewrite::block()
{
    if (!m_block)
        m_block = std::make_unique<CPackedBlockWriter>(m_size);
    return *m_block;
}

int CPackedRewrite::newSize(int a_countSize) const
{
    qint64 size = a_countSize;
    for (Slot const& slot : m_slots) {
        if (!slot.item || slot.taken)
            size += slot.written.chunk >= 0 ? slot.written.size : slot.to - slot.from;
    }
    for (auto const& added : m_added)
        size += added.second.size;
    if (size > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    return int(size);
}

bool CPackedRewrite::rewriteMore(size_t a_count)
{
    if (!m_rewriting) {
        m_rewriting = true;
        // Nothing is taken any more: the index goes before the block is made.
        m_byIdHash = {};
        m_count = m_otherCount + m_takenCount + int(m_added.size());
        if (m_twinOf)
            m_twin = std::exchange(m_twinOf, nullptr)();
        m_scratch.clear();
        packCount(m_count, m_scratch);
        m_size = newSize(m_scratch.size());
        writeOut(m_scratch.constData(), m_scratch.size());
    }
    for (; a_count > 0 && m_nextSlot < m_slots.size(); --a_count, ++m_nextSlot) {
        Slot const& slot = m_slots[m_nextSlot];
        if (slot.item && !slot.taken)
            continue;
        if (slot.written.chunk >= 0)
            appendWritten(slot.written);
        else
            writeOut(m_bytes.data() + slot.from, slot.to - slot.from);
    }
    // Each added item's key goes as it is copied: a long list's keys took
    // a turn too long to free at once.
    for (; a_count > 0 && !m_added.empty(); --a_count) {
        appendWritten(m_added.begin()->second);
        m_added.erase(m_added.begin());
    }
    if (m_nextSlot < m_slots.size() || !m_added.empty())
        return false;
    m_written.clear();
    // Bytes that are the twin's first part alone are a block of their own.
    if (!m_twin.isEmpty() && m_twinAt < m_twin.size())
        leaveTwin();
    // A list left with no child holds none, as a list packed whole does.
    if (m_count == 0)
        m_list->adoptChildren({});
    else if (!m_twin.isEmpty())
        m_list->adoptPacked(std::exchange(m_twin, CPackedBytes()));
    else
        m_list->adoptPacked(m_block->take());
    m_block.reset();
    m_bytes = CPackedBytes();
    return true;
}

} // namespace NSerialize
