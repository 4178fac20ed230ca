#pragma once

#include <weftline/sequence/deferred_result.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

// An error carrying the text, as the steps under test raise them.
inline sequence::exception failure(char const* a_text)
{
    return sequence::exception(new std::runtime_error(a_text));
}

// What became of a deferred result, seen through its own callbacks.
template <class T> struct Outcome
{
    using stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    std::optional<stored> value;
    std::optional<sequence::exception> error;

    bool pending() const { return !value && !error; }
    std::string what() const { return error && error->get() ? error->get()->what() : std::string(); }
};

template <class T> std::shared_ptr<Outcome<T>> watch(sequence::deferred_result<T> const& a_result)
{
    auto outcome = std::make_shared<Outcome<T>>();
    if constexpr (std::is_void_v<T>)
        a_result.add_callback([outcome] { outcome->value = true; });
    else
        a_result.add_callback([outcome](T const& a_value) { outcome->value = a_value; });
    a_result.add_exception_callback([outcome](sequence::exception const& a_error) { outcome->error = a_error; });
    return outcome;
}

// The text of a recoverable assertion thrown by a call.
template <class F> std::string assertionText(F&& a_call)
{
    try {
        a_call();
    } catch (std::exception const* a_error) {
        std::unique_ptr<std::exception const> owned(a_error);
        return owned->what();
    }
    return std::string();
}
