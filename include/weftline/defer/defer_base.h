#pragma once

#include <weftline/reference/asserter.h>
#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>

#include <memory>
#include <utility>
#include <vector>

namespace defer {

// Anything that can be registered on a deferred; the deferred owns it.
class Callback
{
public:
    virtual ~Callback() = default;
    virtual void call() = 0;
};

// A callback that takes the completion value; without one it gets a
// default-constructed value.
template <class T> class ResultCallback : public Callback
{
public:
    void call() override { call(T()); }
    virtual void call(T const& a_value) = 0;
};

// Calls callbacks on behalf of a completed deferred.
class _runner
{
public:
    virtual ~_runner() = default;
    virtual void run(Callback* a_callback) { a_callback->call(); }
    virtual _runner* self_copy() const { return new _runner; }
};

// Hands its value to callbacks that take a value of its type.
template <class T> class _runner_r : public _runner
{
public:
    explicit _runner_r(T const& a_value)
        : m_value(a_value)
    {
    }

    void run(Callback* a_callback) override
    {
        if (auto* withValue = dynamic_cast<ResultCallback<T>*>(a_callback))
            withValue->call(m_value);
        else
            a_callback->call();
    }
    _runner* self_copy() const override { return new _runner_r(m_value); }

private:
    T m_value;
};

// The callback deferred of the older kernel code: completes once, done or
// error, and runs the callbacks of that outcome at once, in the completing
// call; a callback added later runs during the add. Until it completes it
// holds a reference on itself, so a pending deferred never disappears.
class defer_base : public NReference::CRefCounter
{
public:
    // The self reference is the object's first.
    defer_base() { NReference::CRefCounter::firstAddRef(); }
    ~defer_base() override = default;

    // A new deferred already counts its self reference.
    void firstAddRef() const override
    {
        if (m_permanent)
            addRef();
        else
            NReference::CRefCounter::firstAddRef();
    }

    template <class C> void addCallback(C const& a_callback) { addCallbackInternal(new C(a_callback)); }
    template <class C> void addErrback(C const& a_callback) { addErrbackInternal(new C(a_callback)); }

    void addCallbackInternal(Callback* a_callback) { addInternal(a_callback, m_success, m_error, m_callbacks); }
    void addErrbackInternal(Callback* a_callback) { addInternal(a_callback, m_error, m_success, m_errbacks); }

    void done()
    {
        if (m_error || m_success)
            ZYL_ASSERT_FAIL("!( m_error || m_success)");
        complete(true, new _runner);
    }
    template <class T> void done(T const& a_value)
    {
        if (m_error || m_success)
            ZYL_ASSERT_FAIL("!( m_error || m_success)");
        complete(true, new _runner_r<T>(a_value));
    }
    void done_() { done(); }

    void error()
    {
        if (m_error || m_success)
            ZYL_ASSERT_FAIL("!( m_error || m_success)");
        complete(false, new _runner);
    }
    template <class T> void error(T const& a_value)
    {
        if (m_error || m_success)
            ZYL_ASSERT_FAIL("!( m_error || m_success)");
        complete(false, new _runner_r<T>(a_value));
    }

    bool isPermanent() const { return m_permanent; }

    bool m_success = false;
    bool m_error = false;

protected:
    // The last step of every completion: drops what is left and the self
    // reference, which may end the object.
    virtual void end()
    {
        m_callbacks.clear();
        m_errbacks.clear();
        if (m_permanent) {
            m_permanent = false;
            release();
        }
    }

private:
    using callback_list = std::vector<std::unique_ptr<Callback>>;

    void addInternal(Callback* a_callback, bool a_ran, bool a_other, callback_list& a_list)
    {
        std::unique_ptr<Callback> callback(a_callback);
        if (a_ran)
            m_runner->run(callback.get());
        else if (!a_other)
            a_list.push_back(std::move(callback));
    }

    void complete(bool a_success, _runner* a_runner)
    {
        (a_success ? m_success : m_error) = true;
        m_runner.reset(a_runner);
        callback_list toRun;
        callback_list dropped;
        toRun.swap(a_success ? m_callbacks : m_errbacks);
        dropped.swap(a_success ? m_errbacks : m_callbacks);
        try {
            for (auto& callback : toRun) {
                m_runner->run(callback.get());
                callback.reset();
            }
        } catch (...) {
            // The callbacks after the one that threw do not run; the
            // deferred still ends, so it does not stay alive for ever.
            dropped.clear();
            end();
            throw;
        }
        dropped.clear();
        end();
    }

    callback_list m_callbacks;
    callback_list m_errbacks;
    std::unique_ptr<_runner> m_runner;
    bool m_permanent = true;
};

// A deferred that also carries a parameter, kept for its whole life.
template <class T> class defer_param : public defer_base
{
public:
    defer_param() = default;
    explicit defer_param(T const& a_param)
        : m_param(a_param)
    {
    }

    T& param() { return m_param; }
    T const& param() const { return m_param; }

private:
    T m_param;
};

template <> class defer_param<void> : public defer_base
{
};

inline Ptr<defer_base> create_success()
{
    Ptr<defer_base> result = _new_ptr(new defer_base);
    result->done();
    return result;
}

inline Ptr<defer_base> create_error()
{
    Ptr<defer_base> result = _new_ptr(new defer_base);
    result->error();
    return result;
}

template <class E> Ptr<defer_base> create_error(E a_error)
{
    Ptr<defer_base> result = _new_ptr(new defer_base);
    result->error(a_error);
    return result;
}

} // namespace defer
