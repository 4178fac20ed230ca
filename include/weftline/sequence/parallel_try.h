#pragma once

#include <weftline/sequence/deferred_result.h>

#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>

namespace sequence {

// Every failure of a parallel run, in the order they were reported.
class exception_list : public std::exception, public std::list<sequence::exception>
{
public:
    exception_list();

    void add_exception(sequence::exception const& a_exception);
    char const* what() const noexcept override;

private:
    std::string m_what;
};

// Thrown, as a pointer to a new object, at a parallel_try that has started.
class list_dtry_is_running : public std::logic_error
{
public:
    list_dtry_is_running();
};

// Deferred steps run side by side; the run's result completes when every
// step has ended, failing once with all failures when any step failed.
// Each object starts at most one run.
class parallel_try
{
public:
    using step_type = std::function<_void()>;

    parallel_try();
    parallel_try(parallel_try const& a_other);
    parallel_try& operator=(parallel_try const&) = delete;
    ~parallel_try();

    void add_dtry(step_type const& a_step);
    _void operator()();

    // Starts one step; whatever the step function throws gives a failed
    // result instead.
    static _void run(step_type const& a_step);
    void add_result(_void a_result);

private:
    struct executive_info;

    std::shared_ptr<executive_info> m_info;
    std::list<step_type> m_dtry_list;
};

} // namespace sequence
