/*
 * Carries one log statement from start to end. tl_caller_ex takes the thread's stream and resets
 * it, the message is streamed in, and the destructor passes the finished record to the logger. The
 * log_stream operators turn narrow text, read as UTF-8, into wide characters.
 */
#include <weftline/logger/tl_caller.h>

#include <memory>

namespace mlog {

namespace detail {

namespace {

// A statement inside another statement's message must not rewind the
// stream the outer one is writing: it gets one of its own.
template <class Char> std::shared_ptr<thread_logger<Char>> freeStream(std::shared_ptr<thread_logger<Char>> a_shared)
{
    if (!a_shared->busy)
        return a_shared;
    // Held by the statement and not by the logger's map, so it goes when the statement ends.
    auto nested = std::make_shared<thread_logger<Char>>();
    nested->imbue(a_shared->getloc());
    return nested;
}

} // namespace

template <class Char>
tl_caller_ex<Char>::tl_caller_ex(
    module_logger_itf<Char>& a_logger, tag_provider<Char>* a_tags, int a_line, Char const* a_file, int a_level)
    : m_thread(freeStream(a_logger.get_logger()))
    , m_logger(a_logger)
    , m_record({ a_line, a_file, L"WIN32ONLY", a_logger.get_name(), a_logger.get_id(), a_level, a_tags,
          a_logger.get_level_name_provider() })
    , m_stream(*m_thread)
{
    m_thread->busy = true;
    // The stream is reused: a std::hex or an error state of the last statement would otherwise act
    // on this one. With these settings 3.14159 prints as 3.14.
    m_thread->clear();
    m_thread->rewind();
    m_thread->fill(Char('0'));
    m_thread->precision(2);
    m_thread->flags(std::ios_base::dec | std::ios_base::fixed | std::ios_base::skipws);
}

template <class Char> tl_caller_ex<Char>::~tl_caller_ex()
{
    try {
        m_logger.tl_completed(m_thread, m_record);
    } catch (...) {
        // A broken sink must not disturb the code that logs.
    }
    // Outside the try block, so that a throwing sink doesn't leave the stream busy, which would
    // give each later statement a new one.
    m_thread->busy = false;
}

template class tl_caller_ex<wchar_t>;

} // namespace detail

void write_qstring(std::wostream& a_stream, QString const& a_text)
{
    a_stream << a_text.toStdWString();
}

log_stream& log_stream::operator<<(char const* a_text)
{
    if (a_text)
        write_qstring(m_stream, QString::fromUtf8(a_text));
    return *this;
}

log_stream& log_stream::operator<<(std::string const& a_text)
{
    // The size is passed on, so a zero byte inside the text doesn't end it.
    write_qstring(m_stream, QString::fromUtf8(a_text.data(), static_cast<int>(a_text.size())));
    return *this;
}

log_stream& log_stream::operator<<(QByteArray const& a_bytes)
{
    log_qt_type(m_stream, a_bytes);
    return *this;
}

log_stream& log_stream::operator<<(std::wostream& (*a_manipulator)(std::wostream&))
{
    m_stream << a_manipulator;
    return *this;
}

log_stream& log_stream::operator<<(std::ios_base& (*a_manipulator)(std::ios_base&))
{
    m_stream << a_manipulator;
    return *this;
}

} // namespace mlog
