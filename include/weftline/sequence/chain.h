#pragma once

#include <weftline/sequence/deferred_result.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sequence {

template <class In, class Out> class node;

namespace detail {

// No type when F cannot be called, so that the deducing try_(f) drops out
// of a call that names the result, try_<R>(f).
template <class F, class In> struct step_result : std::invoke_result<std::add_lvalue_reference_t<F>, In const&>
{
};
template <class F> struct step_result<F, void> : std::invoke_result<std::add_lvalue_reference_t<F>>
{
};
template <class F, class In> using step_result_t = typename step_result<F, In>::type;

// The step function type with its result named: R (In), or R () for void.
template <class R, class In> struct step_function
{
    using type = std::function<R(In)>;
};
template <class R> struct step_function<R, void>
{
    using type = std::function<R()>;
};
template <class R, class In> using step_function_t = typename step_function<R, In>::type;

// The value type of a deferred result, or of anything derived from one.
template <class R> type_identity<R> deferred_value_tag(deferred_result<R> const*);
template <class D>
using deferred_value_t = typename decltype(deferred_value_tag(static_cast<std::decay_t<D>*>(nullptr)))::type;

// Runs one step function; whatever it throws fails the step's own result.
template <class R, class Body> void guarded(deferred_result<R> const& a_own, Body&& a_body)
{
    try {
        a_body();
    } catch (...) {
        a_own._toException(capture_exception());
    }
}

template <class R, class F, class... V>
void complete_from_call(deferred_result<R> const& a_own, F& a_function, V const&... a_value)
{
    if constexpr (std::is_void_v<R>) {
        a_function(a_value...);
        a_own._toResult();
    } else {
        a_own._toResult(a_function(a_value...));
    }
}

// The step's own result takes the outcome of the result its function gave.
template <class R> void follow(deferred_result<R> const& a_own, deferred_result<R> const& a_source)
{
    a_source.add_callback([a_own](auto const&... a_value) { a_own._toResult(a_value...); });
    a_source.add_exception_callback([a_own](exception const& a_exception) { a_own._toException(a_exception); });
}

} // namespace detail

// The chain after a step that consumed an In and produced an Out; it is the
// result of that step, and so the chain's outcome so far. Every appended
// step hangs on this result and runs later, from the event loop.
template <class In, class Out> class node : public deferred_result<Out>
{
public:
    node() = default;
    node(deferred_result<Out> const& a_result)
        : deferred_result<Out>(a_result)
    {
    }

    template <class F> node<Out, detail::step_result_t<F, Out>> try_(F a_function) const
    {
        using R = detail::step_result_t<F, Out>;
        deferred_result_controller<R> own;
        return append(
            own,
            [own, a_function](auto const&... a_value) mutable {
                detail::guarded(own, [&] { detail::complete_from_call(own, a_function, a_value...); });
            },
            pass_exception(own));
    }

    template <class F> node<Out, detail::deferred_value_t<detail::step_result_t<F, Out>>> dtry_(F a_function) const
    {
        using R = detail::deferred_value_t<detail::step_result_t<F, Out>>;
        deferred_result_controller<R> own;
        return append(
            own,
            [own, a_function](auto const&... a_value) mutable {
                detail::guarded(own, [&] { detail::follow<R>(own, a_function(a_value...)); });
            },
            pass_exception(own));
    }

    // The same with the step's result type named: try_<R>(f), dtry_<R>(f).
    template <class R, class F, class = std::enable_if_t<!std::is_same_v<R, F>>> node<Out, R> try_(F a_function) const
    {
        return try_(detail::step_function_t<R, Out>(std::move(a_function)));
    }
    template <class R, class F, class = std::enable_if_t<!std::is_same_v<R, F>>> node<Out, R> dtry_(F a_function) const
    {
        return dtry_(detail::step_function_t<deferred_result<R>, Out>(std::move(a_function)));
    }

    // Replaces a failure by the catch function's value.
    template <class G> node<Out, Out> catch_(G a_function) const
    {
        deferred_result_controller<Out> own;
        return append(own, pass_value(own), [own, a_function](exception const& a_exception) mutable {
            detail::guarded(own, [&] { detail::complete_from_call(own, a_function, a_exception); });
        });
    }

    template <class G> node<Out, Out> dcatch_(G a_function) const
    {
        deferred_result_controller<Out> own;
        return append(own, pass_value(own), [own, a_function](exception const& a_exception) mutable {
            detail::guarded(own, [&] { detail::follow<Out>(own, a_function(a_exception)); });
        });
    }

    // Runs on both roads and passes the outcome on; if it throws itself, its
    // exception becomes the outcome, so the chain never stays pending.
    template <class F> node<Out, Out> finalize_(F a_function) const
    {
        deferred_result_controller<Out> own;
        return append(
            own,
            [own, a_function](auto const&... a_value) mutable {
                detail::guarded(own, [&] {
                    a_function();
                    own._toResult(a_value...);
                });
            },
            [own, a_function](exception const& a_exception) mutable {
                detail::guarded(own, [&] {
                    a_function();
                    own._toException(a_exception);
                });
            });
    }

private:
    template <class R, class OnValue, class OnException>
    node<Out, R> append(deferred_result<R> const& a_own, OnValue a_onValue, OnException a_onException) const
    {
        this->add_callback(std::move(a_onValue));
        this->add_exception_callback(std::move(a_onException));
        return node<Out, R>(a_own);
    }

    static auto pass_value(deferred_result<Out> const& a_own)
    {
        return [a_own](auto const&... a_value) { a_own._toResult(a_value...); };
    }

    template <class R> static auto pass_exception(deferred_result<R> const& a_own)
    {
        return [a_own](exception const& a_exception) { a_own._toException(a_exception); };
    }
};

// The start of a chain: the controller and the first node on one slot.
template <class T> class header : public node<void, T>
{
public:
    header()
        : header(deferred_result_controller<T>())
    {
    }

    deferred_result_controller<T> const& controller() const { return m_controller; }

private:
    explicit header(deferred_result_controller<T> const& a_controller)
        : node<void, T>(a_controller)
        , m_controller(a_controller)
    {
    }

    deferred_result_controller<T> m_controller;
};

// An already succeeded start: the first step runs on a later pass of the
// event loop.
inline header<void> new_started()
{
    header<void> start;
    start.controller().toResult();
    return start;
}

// A variable shared by the steps of a chain; copies share the value, which
// a step reads when it runs.
template <class T> class var
{
public:
    using deferred_function = std::function<deferred_result<T>()>;

    var()
        : m_ptr(std::make_shared<T>())
    {
    }

    operator T const&() const { return *m_ptr; }

    // Runs nothing: gives a step for dtry_ that stores the value of the
    // function's result into this variable.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&>>>
    std::function<_void()> operator=(F a_function) const
    {
        return [ptr = m_ptr, function = deferred_function(std::move(a_function))] { return _defer_eq(ptr, function); };
    }

    static _void _defer_eq(std::shared_ptr<T> const& a_ptr, deferred_function const& a_function)
    {
        return new_started().dtry_(a_function).try_([a_ptr](T const& a_value) { _save_to_ptr(a_ptr, a_value); });
    }

    static void _save_to_ptr(std::shared_ptr<T> const& a_ptr, T const& a_value) { *a_ptr = a_value; }

private:
    template <class U> friend void _save_to(var<U> const& a_var, U const& a_value);

    std::shared_ptr<T> m_ptr;
};

template <class T> void _save_to(var<T> const& a_var, T const& a_value)
{
    var<T>::_save_to_ptr(a_var.m_ptr, a_value);
}

// A try_ step that stores the incoming value into the variable.
template <class T> std::function<void(T)> save_to(var<T> const& a_var)
{
    return [a_var](T const& a_value) { _save_to(a_var, a_value); };
}

} // namespace sequence
