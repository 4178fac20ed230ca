#pragma once

#include <ostream>
#include <sstream>

namespace mlog::detail {

// A string output stream whose characters are read in place: rewinding
// keeps the buffer and its capacity, and the text is handed on as a pointer
// and the put position, never copied.
template <class Char> class buffer_stream : public std::basic_ostream<Char>
{
public:
    buffer_stream()
        : std::basic_ostream<Char>(nullptr)
    {
        this->init(&m_buffer);
    }
    buffer_stream(buffer_stream const&) = delete;
    buffer_stream& operator=(buffer_stream const&) = delete;

    // Null until something has been written.
    Char const* text() const { return m_buffer.start(); }
    std::streamsize length() const { return m_buffer.position(); }

    void rewind()
    {
        if (length() > 0)
            this->seekp(0);
    }

private:
    class buffer : public std::basic_stringbuf<Char>
    {
    public:
        buffer()
            : std::basic_stringbuf<Char>(std::ios_base::out)
        {
        }
        Char const* start() const { return this->pbase(); }
        std::streamsize position() const { return this->pptr() - this->pbase(); }
    };

    buffer m_buffer;
};

// The stream a thread composes its messages in.
template <class Char> class thread_logger : public buffer_stream<Char>
{
public:
    // Set while a statement of this thread writes into the stream, so that a
    // statement nested in a message gets a stream of its own.
    bool busy = false;
};

} // namespace mlog::detail
