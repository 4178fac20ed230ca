/*
 * Carries one outcome, a value or an exception, from a producer to callbacks that run later. Each
 * deferred_result is a handle to a shared private_data slot, and its copies and controllers work
 * on that same slot. While the slot is pending, callbacks wait in two lists; completion stores the
 * outcome under the mutex, swaps both lists out, posts the matching one through
 * execute_void_callback and drops the other. A callback attached after completion is posted at
 * once if it fits the outcome and ignored if it does not.
 */
#pragma once

#include <weftline/reference/asserter.h>
#include <weftline/sequence/event.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/unnested_release.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace sequence {

namespace detail {

// Fills the optional of a void slot, which cannot hold void itself, so that has_value() means
// success for every T.
struct no_value
{
};

// Keeps U from being deduced from the argument of _toResult: U stays T and the argument converts,
// so a slot of double given 1 stores 1.0. As the type depends on U, the overload drops out for
// void instead of failing to compile on a reference to void.
template <class T> struct type_identity
{
    using type = T;
};

template <class T> struct value_traits
{
    using stored_type = T;
    using callback_type = std::function<void(T)>;

    static std::function<void()> bind(callback_type a_callback, T const& a_value)
    {
        // The closure owns a copy of the value, so the posted call needs neither the slot nor the
        // producer's variable to be alive when it runs.
        return [callback = std::move(a_callback), a_value] { callback(a_value); };
    }
};

template <> struct value_traits<void>
{
    using stored_type = no_value;
    using callback_type = std::function<void()>;

    static std::function<void()> bind(callback_type a_callback, no_value) { return a_callback; }
};

// The slot shared by the producer and every consumer. The mutex only makes
// completion on a worker thread safe against a consumer attaching callbacks
// in the GUI thread; callbacks are posted outside it.
template <class T> struct private_data
{
    using traits = value_traits<T>;

    // Callbacks of a slot that goes while pending are released without being called: its readers
    // get neither a value nor an exception.
    ~private_data()
    {
        // Only a slot that never completed still holds callbacks.
        if (!m_callbacks.empty() || !m_exception_callbacks.empty())
            release_unnested(m_callbacks, m_exception_callbacks);
    }

    std::mutex m_mutex;
    // The slot is pending while both optionals are empty. The optional is tested, not the handle
    // in it, so even an empty exception counts as a failure.
    std::optional<typename traits::stored_type> m_value;
    std::optional<exception> m_exception;
    std::vector<typename traits::callback_type> m_callbacks;
    std::vector<std::function<void(exception)>> m_exception_callbacks;
};

inline std::function<void()> bind_exception(std::function<void(exception)> a_callback, exception const& a_exception)
{
    // Holds a copy of the handle, which keeps the error object alive until the callback has run.
    return [callback = std::move(a_callback), a_exception] { callback(a_exception); };
}

} // namespace detail

// The reading side of a slot that completes once, later, with a value or an
// exception. Callbacks never run inside the call that completes the slot or
// attaches them: each is posted to the application's event loop.
template <class T> class deferred_result
{
    using data_type = detail::private_data<T>;
    using traits = detail::value_traits<T>;

public:
    using value_type = T;
    using callback_type = typename traits::callback_type;
    using exception_callback_type = std::function<void(exception)>;

    // A fresh pending slot.
    deferred_result()
        : m_data(std::make_shared<data_type>())
    {
    }

    void add_callback(callback_type const& a_callback) const
    {
        {
            std::lock_guard<std::mutex> locker(m_data->m_mutex);
            if (m_data->m_exception)
                return;
            if (!m_data->m_value) {
                m_data->m_callbacks.push_back(a_callback);
                return;
            }
        }
        // Read without the mutex, which relies on a stored outcome never changing.
        execute_void_callback(traits::bind(a_callback, *m_data->m_value));
    }

    void add_exception_callback(exception_callback_type const& a_callback) const
    {
        {
            std::lock_guard<std::mutex> locker(m_data->m_mutex);
            if (m_data->m_value)
                return;
            if (!m_data->m_exception) {
                m_data->m_exception_callbacks.push_back(a_callback);
                return;
            }
        }
        execute_void_callback(detail::bind_exception(a_callback, *m_data->m_exception));
    }

    void _add_callback(callback_type const& a_callback) const { add_callback(a_callback); }
    void _add_exception_callback(exception_callback_type const& a_callback) const
    {
        add_exception_callback(a_callback);
    }

    bool is_execute_callback() const
    {
        std::lock_guard<std::mutex> locker(m_data->m_mutex);
        return m_data->m_value.has_value();
    }
    bool is_execute_exception_callback() const
    {
        std::lock_guard<std::mutex> locker(m_data->m_mutex);
        return m_data->m_exception.has_value();
    }
    // Locks twice, once for each outcome. True is final, but false may be outdated by the time the
    // caller sees it.
    bool is_complited() const { return is_execute_callback() || is_execute_exception_callback(); }

    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0> void _toResult() const
    {
        complete_with_value(detail::no_value());
    }
    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    void _toResult(typename detail::type_identity<U>::type const& a_value) const
    {
        complete_with_value(a_value);
    }

    void _toException(exception const& a_exception) const
    {
        std::vector<exception_callback_type> callbacks;
        // Declared outside the locked block, so the unused callbacks and all they captured are
        // destroyed after the mutex is released; a captured object's destructor may then use this
        // slot without a deadlock.
        std::vector<callback_type> dropped;
        {
            std::lock_guard<std::mutex> locker(m_data->m_mutex);
            assert_pending();
            m_data->m_exception = a_exception;
            callbacks.swap(m_data->m_exception_callbacks);
            dropped.swap(m_data->m_callbacks);
        }
        for (auto& callback : callbacks)
            execute_void_callback(detail::bind_exception(std::move(callback), a_exception));
    }

    // Needs a slot that already holds a value: the optional is dereferenced unchecked and without
    // the mutex.
    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    void _execute_callback(callback_type const& a_callback) const
    {
        execute_void_callback(traits::bind(a_callback, *m_data->m_value));
    }
    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0>
    void _execute_callback_void(callback_type const& a_callback) const
    {
        execute_void_callback(a_callback);
    }
    // Needs a slot that has already failed, as the exception is read unchecked.
    void _execute_exception_callback(exception_callback_type const& a_callback) const
    {
        execute_void_callback(detail::bind_exception(a_callback, *m_data->m_exception));
    }

private:
    // A second completion is a programming error the program survives: the
    // first outcome stands.
    void assert_pending() const
    {
        // Runs with the mutex held and before the new outcome is stored. It reads the fields
        // directly because is_execute_callback() would lock the same non-recursive mutex again.
        if (m_data->m_value)
            ZYL_ASSERT_FAIL("!is_execute_callback()");
        if (m_data->m_exception)
            ZYL_ASSERT_FAIL("!is_execute_exception_callback()");
    }

    void complete_with_value(typename traits::stored_type const& a_value) const
    {
        std::vector<callback_type> callbacks;
        std::vector<exception_callback_type> dropped;
        {
            std::lock_guard<std::mutex> locker(m_data->m_mutex);
            assert_pending();
            m_data->m_value = a_value;
            callbacks.swap(m_data->m_callbacks);
            dropped.swap(m_data->m_exception_callbacks);
        }
        // Posts in the order of attachment, each callback with its own copy: with two value
        // callbacks waiting, completing with 5 posts two calls that each carry a 5.
        for (auto& callback : callbacks)
            execute_void_callback(traits::bind(std::move(callback), a_value));
    }

    std::shared_ptr<data_type> m_data;
};

using _void = deferred_result<void>;

// The writer side: completes the slot it shares with the readers made from it.
template <class T> class deferred_result_controller_ : public deferred_result<T>
{
public:
    void toException(exception const& a_exception) const { this->_toException(a_exception); }
};

// Adds no data to deferred_result, so a controller returned or stored as a plain deferred_result
// loses nothing and still shares the slot.
template <class T> class deferred_result_controller : public deferred_result_controller_<T>
{
public:
    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0> void toResult() const { this->_toResult(); }
    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    void toResult(typename detail::type_identity<U>::type const& a_value) const
    {
        this->_toResult(a_value);
    }
};

template <class T> deferred_result<T> makeResult(T const& a_value)
{
    deferred_result_controller<T> result;
    result.toResult(a_value);
    return result;
}

inline _void makeResult()
{
    deferred_result_controller<void> result;
    result.toResult();
    return result;
}

// T must be named, as in makeException<int>(error), because no argument gives it.
template <class T> deferred_result<T> makeException(exception const& a_exception)
{
    deferred_result_controller<T> result;
    result.toException(a_exception);
    return result;
}

} // namespace sequence
