/*
 * Gives the parser errors their texts, all under the one heading that the ParserError constructor
 * passes on. Details are not constructor arguments: name(), source() and type() add them as
 * properties afterwards, so code that raises such an error has to call them first.
 */
#include "parsererrors.h"

ParserError::ParserError(QString const& a_text)
    : BaseLogicError("error while parser variant data", a_text)
{
}

namespace NParser {

NotStructParserError::NotStructParserError()
    : StructParserError(QStringLiteral("source variant isn't structure"))
{
}

// Defined on the base class, so that NoMemberParserError shares it.
void MemberParserError::name(QString const& a_name)
{
    setProperty(QStringLiteral("name"), a_name);
}

NoMemberParserError::NoMemberParserError()
    : MemberParserError(QStringLiteral("source struct not contain member"))
{
}

ConvertParserError::ConvertParserError()
    : ParserError(QStringLiteral("error while convert variant"))
{
}

void ConvertParserError::source(QString const& a_typeName)
{
    setProperty(QStringLiteral("source"), a_typeName);
}

void ConvertParserError::type(QString const& a_typeName)
{
    setProperty(QStringLiteral("type"), a_typeName);
}

NotListParserError::NotListParserError()
    : ListParserError(QStringLiteral("variant isn't list"))
{
}

} // namespace NParser
