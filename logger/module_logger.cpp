/*
 * Gathers what all threads share: sinks, tags, level, the on/off switch and a map with one text
 * stream per thread. A statement fetches its thread's stream with get_logger and fills it, and
 * tl_completed passes the text to the sinks. Sinks, filters and formats may change only while that
 * map is empty; afterwards the sink list is read without a lock. Level and switch are atomic and
 * may change at any time.
 */
#include <weftline/logger/default_tag_provider.h>
#include <weftline/logger/level_names.h>
#include <weftline/logger/module_logger.h>

#include <mutex>
#include <stdexcept>

namespace mlog {

char const* get_setup_error_str()
{
    return "setup functions must be called before a thread has made an attempt to write a log message";
}

template <class Char>
module_logger<Char>::module_logger()
    : m_levelNames(new detail::default_level_name_provider<Char>)
    , m_tags(new detail::default_tag_provider<Char>)
{
}

template <class Char> module_logger<Char>::~module_logger() = default;

template <class Char>
void module_logger<Char>::tl_completed(thread_logger_ptr const& a_logger, format_provider<Char> const& a_record) const
{
    Char const* const text = a_logger->text();
    std::streamsize const length = a_logger->length();
    // Hand over hand: every sink sees concurrent records in the same order,
    // and no more than two sink locks are held at once.
    std::unique_lock<std::mutex> previous;
    for (auto const& target : m_sinks) {
        if (!target->is_enabled())
            continue;
        std::unique_lock<std::mutex> current(target->mutex());
        // The assignment releases the sink before, and only now that this one is locked. With
        // sinks A and B a thread keeps A until it has B, so no other can overtake it between them.
        previous = std::move(current);
        // Under the same lock as the write, so that no other thread's record falls between the
        // two.
        target->rotate();
        target->log_string(text, length, a_record);
    }
}

template <class Char> Char const* module_logger<Char>::get_name() const
{
    return L"MLOG_LOGGING_SYSTEM";
}

template <class Char> int module_logger<Char>::get_id() const
{
    return m_id;
}

template <class Char> tag_provider<Char>* module_logger<Char>::get_tag_provider() const
{
    return m_tags.get();
}

template <class Char> level_name_provider<Char>* module_logger<Char>::get_level_name_provider() const
{
    return m_levelNames.get();
}

template <class Char> int module_logger<Char>::get_level() const
{
    return m_level.load(std::memory_order_relaxed);
}

// The shared lock serves every call but a thread's first; only that one takes the exclusive lock
// to insert.
template <class Char> typename module_logger<Char>::thread_logger_ptr module_logger<Char>::get_logger()
{
    std::thread::id const self = std::this_thread::get_id();
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        auto const found = m_threadLoggers.find(self);
        if (found != m_threadLoggers.end())
            return found->second;
    }
    // Only this thread inserts its own identity: no need to look again.
    auto created = std::make_shared<detail::thread_logger<Char>>();
    created->imbue(m_locale);
    std::unique_lock<std::shared_mutex> lock(m_lock);
    // Nothing here erases an entry: a later thread that is given the same identity takes over this
    // stream.
    m_threadLoggers[self] = created;
    return created;
}

template <class Char> void module_logger<Char>::set_tag(Char const* a_name, Char const* a_value)
{
    m_tags->set_tag(a_name, a_value);
}

template <class Char> void module_logger<Char>::set_tag(int a_index, Char const* a_value)
{
    m_tags->set_tag(a_index, a_value);
}

template <class Char> void module_logger<Char>::enable(bool a_enabled)
{
    m_enabled.store(a_enabled, std::memory_order_relaxed);
}

template <class Char> bool module_logger<Char>::is_enabled() const
{
    return m_enabled.load(std::memory_order_relaxed);
}

// The lock ends with the check and does not cover the change that follows: do the setup from one
// thread, before others log.
template <class Char> void module_logger<Char>::check_setup_open() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (!m_threadLoggers.empty())
        throw std::logic_error(get_setup_error_str());
}

template <class Char> void module_logger<Char>::add_sink(sink<Char>* a_sink)
{
    // Ownership is taken before the check, so a refused sink is deleted and not leaked.
    std::shared_ptr<sink<Char>> owned(a_sink);
    check_setup_open();
    owned->imbue(m_locale);
    m_sinks.push_back(owned);
}

template <class Char> void module_logger<Char>::add_filter(std::shared_ptr<filter<Char>> const& a_filter)
{
    check_setup_open();
    for (auto const& target : m_sinks)
        target->add_filter(a_filter);
}

template <class Char> void module_logger<Char>::set_format(format<Char> const& a_format)
{
    check_setup_open();
    for (auto const& target : m_sinks)
        target->set_format(a_format);
}

template <class Char> void module_logger<Char>::set_level(int a_level)
{
    m_level.store(a_level, std::memory_order_relaxed);
}

template class module_logger<wchar_t>;

} // namespace mlog
