#pragma once

#include <weftline/serialize/packedbytes.h>

namespace NSerialize {

// A block whose size is known before its bytes, written in parts where it
// stays: a long list's new block made in place, never beside a copy of it in
// chunks. Its pages are resident only as far as it is written.
class CPackedBlockWriter
{
public:
    // a_size must be above 0.
    explicit CPackedBlockWriter(int a_size);

    // Throws std::logic_error past the size.
    void append(char const* a_data, int a_size);
    // The block, every byte written; throws std::logic_error before.
    CPackedBytes take();

private:
    CPackedBytes m_block;
    int m_written = 0;
};

} // namespace NSerialize
