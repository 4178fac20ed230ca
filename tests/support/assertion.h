#pragma once

#include <stdexcept>
#include <string>

// The text of the recoverable assertion that the call fails, or empty when
// it throws none.
template <class Call> std::string failedAssertion(Call&& a_call)
{
    try {
        a_call();
    } catch (std::runtime_error* error) {
        std::string const text = error->what();
        delete error;
        return text;
    }
    return std::string();
}
