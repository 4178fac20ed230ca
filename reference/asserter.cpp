/*
 * Reports a failed assertion by throwing a pointer to a std::runtime_error, with a text such as:
 * assert "n > 0" at list.cpp@12. The debug variant does the same, while the abort variant ends the
 * process.
 */
#include <weftline/reference/asserter.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

void _asserter_release(char const* a_expression, char const* a_file, int a_line)
{
    std::ostringstream text;
    text << "assert \"" << a_expression << "\" at " << a_file << '@' << a_line;
    throw new std::runtime_error(text.str());
}

void _asserter_debug(char const* a_expression, char const* a_file, int a_line)
{
    _asserter_release(a_expression, a_file, a_line);
}

void _asserter_abort()
{
    std::abort();
}
