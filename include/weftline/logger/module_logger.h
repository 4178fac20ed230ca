#pragma once

#include <weftline/logger/module_logger_itf.h>
#include <weftline/logger/sink.h>

#include <atomic>
#include <locale>
#include <map>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace mlog {

// Owns the sinks, the per-thread streams, the level and the global tags.
// Setup (sinks, filters, format) is open only until a first statement has
// passed in any thread.
template <class Char> class module_logger : public module_logger_itf<Char>
{
public:
    using typename module_logger_itf<Char>::thread_logger_ptr;

    module_logger();
    module_logger(module_logger const&) = delete;
    module_logger& operator=(module_logger const&) = delete;
    ~module_logger() override;

    void tl_completed(thread_logger_ptr const& a_logger, format_provider<Char> const& a_record) const override;
    Char const* get_name() const override;
    int get_id() const override;
    tag_provider<Char>* get_tag_provider() const override;
    level_name_provider<Char>* get_level_name_provider() const override;
    int get_level() const override;
    thread_logger_ptr get_logger() override;
    void set_tag(Char const* a_name, Char const* a_value) override;
    void set_tag(int a_index, Char const* a_value) override;
    void enable(bool a_enabled) override;
    bool is_enabled() const override;

    // Setup; each throws std::logic_error once logging has begun.
    void add_sink(sink<Char>* a_sink);
    void add_filter(std::shared_ptr<filter<Char>> const& a_filter);
    void set_format(format<Char> const& a_format);
    void set_level(int a_level);

private:
    void check_setup_open() const;

    std::vector<std::shared_ptr<sink<Char>>> m_sinks;
    std::map<std::thread::id, thread_logger_ptr> m_threadLoggers;
    std::locale m_locale;
    std::atomic<int> m_level { 4 };
    std::unique_ptr<level_name_provider<Char>> m_levelNames;
    std::unique_ptr<tag_provider<Char>> m_tags;
    mutable std::shared_mutex m_lock;
    int m_id = 0;
    std::atomic<bool> m_enabled { false };
};

char const* get_setup_error_str();

extern template class module_logger<wchar_t>;

} // namespace mlog
