#include "packedblockwriter.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace NSerialize {

CPackedBlockWriter::CPackedBlockWriter(int a_size)
    : m_block(CPackedBytes::unwritten(a_size))
{
}

void CPackedBlockWriter::append(char const* a_data, int a_size)
{
    if (a_size > m_block.size() - m_written)
        throw std::logic_error("bytes past a block's size");
    std::memcpy(m_block.writable() + m_written, a_data, size_t(a_size));
    m_written += a_size;
}

CPackedBytes CPackedBlockWriter::take()
{
    if (m_written != m_block.size())
        throw std::logic_error("a block taken before its last byte");
    return std::exchange(m_block, CPackedBytes());
}

} // namespace NSerialize
