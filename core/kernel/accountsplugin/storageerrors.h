#pragma once

#include <functional>
#include <string>

// How the readers of the stored contact list refuse a node and how the list
// readers go on after a refused one: errors are std::exception objects
// thrown by pointer.
namespace NAccountsPlugins {

// Throws a heap-allocated std::logic_error with the text by pointer.
[[noreturn]] void refuse(char const* a_text);

// Runs the call; a std::exception thrown by pointer (then deleted) or by
// value is logged at ERROR as the prefix followed by its text, and the
// answer is false. Errors of other kinds pass on.
bool runLogged(std::function<void()> const& a_call, wchar_t const* a_prefix);

// The prefix of a list reader's refused child.
inline wchar_t const* const kLoadErrorPrefix = L"Ошибка при загрузке: ";

std::wstring errorText(char const* a_what);

} // namespace NAccountsPlugins
