#pragma once

#include <memory>

// A block of parts few of the thousands of entries ever need: one pointer
// until its first use, and an empty block to read until then.
template <class T> class COnDemand
{
public:
    // Made at the first call.
    T& made()
    {
        if (!m_block)
            m_block = std::make_unique<T>();
        return *m_block;
    }
    // Empty until made.
    T const& orNone() const
    {
        static T const none;
        return m_block ? *m_block : none;
    }
    explicit operator bool() const { return bool(m_block); }
    T* operator->() const { return m_block.get(); }

private:
    std::unique_ptr<T> m_block;
};
