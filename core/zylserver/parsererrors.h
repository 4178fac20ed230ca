#pragma once

#include <weftline/sequence/logic_error.h>

// A service value that does not have the shape a command reads.
class ParserError : public BaseLogicError
{
public:
    explicit ParserError(QString const& a_text);
};

namespace NParser {

class StructParserError : public ParserError
{
public:
    using ParserError::ParserError;
};

// An object was wanted.
class NotStructParserError : public StructParserError
{
public:
    NotStructParserError();
};

class MemberParserError : public StructParserError
{
public:
    using StructParserError::StructParserError;

    void name(QString const& a_name);
};

// A member that must be present is missing.
class NoMemberParserError : public MemberParserError
{
public:
    NoMemberParserError();
};

// A value of another type than the one wanted, both named by their Qt
// type names ("qlonglong", "QString").
class ConvertParserError : public ParserError
{
public:
    ConvertParserError();

    void source(QString const& a_typeName);
    void type(QString const& a_typeName);
};

class ListParserError : public ParserError
{
public:
    using ParserError::ParserError;
};

// An array was wanted.
class NotListParserError : public ListParserError
{
public:
    NotListParserError();
};

} // namespace NParser
