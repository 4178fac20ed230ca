#pragma once

#include <QByteArray>

#include <atomic>
#include <vector>

namespace NSerialize {

// Immutable bytes shared by reference, readable on any thread: a packed
// subtree. Its count and size take 8 bytes before the bytes, where a
// QByteArray takes 24 and a terminator, for each of a large list's items.
class CPackedBytes
{
public:
    CPackedBytes() = default;
    CPackedBytes(char const* a_data, int a_size);
    // The chunks' bytes one after the other, each chunk let go once copied:
    // a large block is made beside one chunk, never beside all of them.
    static CPackedBytes joined(std::vector<QByteArray>& a_chunks);
    CPackedBytes(CPackedBytes const& a_other) noexcept;
    CPackedBytes(CPackedBytes&& a_other) noexcept;
    CPackedBytes& operator=(CPackedBytes a_other) noexcept;
    ~CPackedBytes();

    bool isEmpty() const { return m_block == nullptr; }
    char const* data() const;
    int size() const;

private:
    friend class CPackedBlockWriter;
    // A block of a_size bytes, none written yet.
    static CPackedBytes unwritten(int a_size);
    char* writable() const;

    struct Block
    {
        std::atomic<int> references;
        int size;
    };

    Block* m_block = nullptr;
};

} // namespace NSerialize
