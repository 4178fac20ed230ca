#pragma once

// Recoverable assertions: always compiled in, the condition is evaluated
// exactly once (call sites put signal connections inside), and a failure
// throws a heap-allocated std::runtime_error by pointer.

[[noreturn]] void _asserter_release(char const* a_expression, char const* a_file, int a_line);
[[noreturn]] void _asserter_debug(char const* a_expression, char const* a_file, int a_line);
int _asserter_selector(char const* a_expression, char const* a_file, int a_line);
[[noreturn]] void _asserter_abort();

#define ZYL_ASSERT(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            _asserter_release(#condition, __FILE__, __LINE__);                                                         \
    } while (false)

// Fails whenever reached; the message stands in the expression's place.
#define ZYL_ASSERT_FAIL(message) _asserter_release(message, __FILE__, __LINE__)
