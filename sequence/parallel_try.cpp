/*
 * Starts a list of steps and returns one result that completes when all of them have reported:
 * with success, or with an exception_list of the failures in the order they came. executive_info
 * holds the state of the run and is shared with the callbacks, so it can outlive the parallel_try
 * object. m_info is never reset, so an object runs only once and takes no steps afterwards.
 */
#include <weftline/sequence/parallel_try.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace sequence {

struct parallel_try::executive_info
{
    void callback(int a_index)
    {
        m_pending.remove_if([a_index](auto const& a_entry) { return a_entry.first == a_index; });
        // The flag blocks an early end: if the first of two results reports while add_result is
        // registering it, the pending list is empty although the second is not in it yet.
        if (m_pending.empty() && m_all_started)
            finish();
    }

    void errback(exception const& a_exception, int a_index)
    {
        m_exceptions.push_back(a_exception);
        callback(a_index);
    }

    void finish()
    {
        ZYL_ASSERT(!m_result.is_complited());
        if (m_exceptions.empty()) {
            m_result.toResult();
            return;
        }
        auto* failures = new exception_list;
        exception const failure(failures);
        for (auto const& entry : m_exceptions)
            failures->add_exception(entry);
        m_result.toException(failure);
    }

    bool m_all_started = false;
    // Indices are never reused, so that a result registered after others
    // have reported cannot share an index with a pending one.
    int m_next_index = 0;
    deferred_result_controller<void> m_result;
    std::list<std::pair<int, _void>> m_pending;
    std::list<exception> m_exceptions;
};

exception_list::exception_list()
    : m_what("exception:\n")
{
}

void exception_list::add_exception(sequence::exception const& a_exception)
{
    // Failures "a" and "b" give "exception:", an empty line, then "a" and "b" on lines of their
    // own.
    m_what += '\n';
    if (a_exception)
        m_what += a_exception.get()->what();
    push_back(a_exception);
}

char const* exception_list::what() const noexcept
{
    return m_what.c_str();
}

list_dtry_is_running::list_dtry_is_running()
    : std::logic_error("deferred try list is running")
{
}

parallel_try::parallel_try() = default;

parallel_try::parallel_try(parallel_try const& a_other)
    : m_dtry_list(a_other.m_dtry_list)
{
    if (a_other.m_info)
        throw new list_dtry_is_running;
}

parallel_try::~parallel_try() = default;

void parallel_try::add_dtry(step_type const& a_step)
{
    if (m_info)
        throw new list_dtry_is_running;
    m_dtry_list.push_back(a_step);
}

_void parallel_try::operator()()
{
    if (m_info)
        throw new list_dtry_is_running;
    m_info = std::make_shared<executive_info>();

    std::vector<_void> started;
    started.reserve(m_dtry_list.size());
    for (auto const& step : m_dtry_list)
        started.push_back(run(step));
    for (auto const& result : started)
        add_result(result);

    m_info->m_all_started = true;
    // Covers an empty step list and results that all reported before the flag was set; otherwise
    // the last callback finishes the run.
    if (m_info->m_pending.empty())
        m_info->finish();
    return m_info->m_result;
}

_void parallel_try::run(step_type const& a_step)
{
    try {
        return a_step();
    } catch (...) {
        // A step that throws counts as a failed result, so the steps after it still start.
        return makeException<void>(capture_exception());
    }
}

void parallel_try::add_result(_void a_result)
{
    ZYL_ASSERT(m_info);
    int const index = m_info->m_next_index++;
    // The entry goes in before the callbacks are attached, so that one that runs at once finds it
    // to remove.
    m_info->m_pending.emplace_back(index, a_result);
    std::shared_ptr<executive_info> info = m_info;
    a_result.add_callback([info, index] { info->callback(index); });
    a_result.add_exception_callback([info, index](exception const& a_exception) { info->errback(a_exception, index); });
}

} // namespace sequence
