#pragma once

#include <weftline/sequence/logic_error.h>

// The errors of reading a smile-table file, thrown as new objects by
// pointer; every one carries "smileTableLoadError" as its text.
namespace NSmiles {

class smileTableLoadError : public BaseLogicError
{
public:
    smileTableLoadError();

protected:
    explicit smileTableLoadError(char const* a_what);
};

// The file cannot be opened.
class smileTableReadError : public smileTableLoadError
{
public:
    smileTableReadError();
};

class smileTableParseError : public smileTableLoadError
{
public:
    smileTableParseError();

protected:
    explicit smileTableParseError(char const* a_what);
};

// Not well-formed XML.
class smileTableXmlParseError : public smileTableParseError
{
public:
    smileTableXmlParseError();
};

// Well-formed, but not a smile table.
class smileTableInvalieError : public smileTableParseError
{
public:
    smileTableInvalieError();
};

} // namespace NSmiles
