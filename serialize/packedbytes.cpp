#include <weftline/serialize/packedbytes.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace NSerialize {

CPackedBytes::CPackedBytes(char const* a_data, int a_size)
{
    if (a_size <= 0)
        return;
    *this = unwritten(a_size);
    std::memcpy(writable(), a_data, size_t(a_size));
}

CPackedBytes CPackedBytes::unwritten(int a_size)
{
    CPackedBytes bytes;
    if (a_size <= 0)
        return bytes;
    void* const memory = std::malloc(sizeof(Block) + size_t(a_size));
    if (!memory)
        throw std::bad_alloc();
    bytes.m_block = new (memory) Block { { 1 }, a_size };
    return bytes;
}

char* CPackedBytes::writable() const
{
    return m_block ? reinterpret_cast<char*>(m_block + 1) : nullptr;
}

CPackedBytes CPackedBytes::joined(std::vector<QByteArray>& a_chunks)
{
    qint64 size = 0;
    for (QByteArray const& chunk : a_chunks)
        size += chunk.size();
    if (size > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    CPackedBytes bytes = unwritten(int(size));
    if (bytes.isEmpty())
        return bytes;
    char* at = bytes.writable();
    for (QByteArray& chunk : a_chunks) {
        std::memcpy(at, chunk.constData(), size_t(chunk.size()));
        at += chunk.size();
        chunk = QByteArray();
    }
    a_chunks.clear();
    return bytes;
}

CPackedBytes::CPackedBytes(CPackedBytes const& a_other) noexcept
    : m_block(a_other.m_block)
{
    // Relaxed is enough: a_other holds a reference, so the count cannot reach zero meanwhile.
    if (m_block)
        m_block->references.fetch_add(1, std::memory_order_relaxed);
}

CPackedBytes::CPackedBytes(CPackedBytes&& a_other) noexcept
    : m_block(std::exchange(a_other.m_block, nullptr))
{
}

CPackedBytes& CPackedBytes::operator=(CPackedBytes a_other) noexcept
{
    // The by-value parameter takes the old block away and releases it.
    std::swap(m_block, a_other.m_block);
    return *this;
}

CPackedBytes::~CPackedBytes()
{
    if (m_block && m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_block->~Block();
        std::free(m_block);
    }
}

char const* CPackedBytes::data() const
{
    return m_block ? reinterpret_cast<char const*>(m_block + 1) : nullptr;
}

int CPackedBytes::size() const
{
    return m_block ? m_block->size : 0;
}

} // namespace NSerialize
