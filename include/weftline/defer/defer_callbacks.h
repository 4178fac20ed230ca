#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace defer {

namespace callback {

template <class T> class _callback : public ResultCallback<T>
{
public:
    using ResultCallback<T>::call;

    explicit _callback(std::function<void(T)> a_function)
        : m_function(std::move(a_function))
    {
    }
    void call(T const& a_value) override { m_function(a_value); }

private:
    std::function<void(T)> m_function;
};

template <> class _callback<void> : public Callback
{
public:
    explicit _callback(std::function<void()> a_function)
        : m_function(std::move(a_function))
    {
    }
    void call() override { m_function(); }

private:
    std::function<void()> m_function;
};

// Carries a source's failure value into a target, through a builder.
template <class ETo, class EFrom, class F> class _toError : public ResultCallback<EFrom>
{
public:
    using ResultCallback<EFrom>::call;

    _toError(Ptr<defer_base> const& a_target, F const& a_builder)
        : m_target(a_target)
        , m_builder(a_builder)
    {
    }
    void call(EFrom const& a_value) override { m_target->error(ETo(m_builder(a_value))); }

private:
    Ptr<defer_base> m_target;
    F m_builder;
};

class _toError_void : public Callback
{
public:
    explicit _toError_void(Ptr<defer_base> const& a_target)
        : m_target(a_target)
    {
    }
    void call() override { m_target->error(); }

private:
    Ptr<defer_base> m_target;
};

class _toDone_void : public Callback
{
public:
    explicit _toDone_void(Ptr<defer_base> const& a_target)
        : m_target(a_target)
    {
    }
    void call() override { m_target->done(); }

private:
    Ptr<defer_base> m_target;
};

namespace detail {

template <class F> struct member_traits;
template <class R, class O, class... A> struct member_traits<R (O::*)(A...)>
{
    using arguments = std::tuple<A...>;
};
template <class R, class O, class... A> struct member_traits<R (O::*)(A...) const>
{
    using arguments = std::tuple<A...>;
};

template <class O> O* object_of(Ptr<O> const& a_object)
{
    return a_object.get();
}
template <class O> O* object_of(O* a_object)
{
    return a_object;
}

} // namespace detail

// Binds a member function and its object (a Ptr, held for the callback's
// life, or a raw pointer that must outlive it). With the member's argument
// given, it is bound by copy; a one-argument member without it receives the
// completion value. The member's result is discarded.
template <class F, class Object, class... Bound>
auto method(F a_member, Object const& a_object, Bound const&... a_bound)
{
    using arguments = typename detail::member_traits<F>::arguments;
    if constexpr (sizeof...(Bound) == 0 && std::tuple_size_v<arguments> == 1) {
        using T = std::decay_t<std::tuple_element_t<0, arguments>>;
        return _callback<T>(
            [a_member, a_object](T const& a_value) { (detail::object_of(a_object)->*a_member)(a_value); });
    } else {
        static_assert(std::tuple_size_v<arguments> == sizeof...(Bound), "bind every argument of the member");
        return _callback<void>(
            [a_member, a_object, a_bound...] { (detail::object_of(a_object)->*a_member)(a_bound...); });
    }
}

template <class ETo = notification::CError, class EFrom = notification::CError, class F>
_toError<ETo, EFrom, std::function<ETo(EFrom)>> toError(Ptr<defer_base> const& a_target, F const& a_builder)
{
    return _toError<ETo, EFrom, std::function<ETo(EFrom)>>(a_target, std::function<ETo(EFrom)>(a_builder));
}

// The outer error, naming the inner one as its cause unless it is NoError.
notification::CError buildErrorFromError(notification::CError a_outer, notification::CError const& a_inner);

template <class E> E _const_builder_e(E const& a_error)
{
    return a_error;
}

// The stock error handler: shows any error but NoError.
void _post_error(notification::CError const& a_error);

} // namespace callback

// Completes its target if it is still pending.
class doneIfWait : public Callback
{
public:
    explicit doneIfWait(Ptr<defer_base> const& a_target)
        : m_target(a_target)
    {
    }
    void call() override
    {
        if (m_target && !m_target->m_success && !m_target->m_error)
            m_target->done();
    }

private:
    Ptr<defer_base> m_target;
};

} // namespace defer
