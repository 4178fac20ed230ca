/*
 * Gives each reading error a what-string that names its parent class and itself, the root error
 * naming only itself. The protected constructors pass a subclass's string up unchanged.
 */
#include "smiletableerrors.h"

namespace NSmiles {

namespace {
QString const kText = QStringLiteral("smileTableLoadError");
} // namespace

smileTableLoadError::smileTableLoadError()
    : smileTableLoadError("smileTableLoadError")
{
}

// Every kind of error reaches the base through this constructor, which is how all of them get the
// same kText.
smileTableLoadError::smileTableLoadError(char const* a_what)
    : BaseLogicError(a_what, kText)
{
}

smileTableReadError::smileTableReadError()
    : smileTableLoadError("smileTableLoadError: smileTableReadError")
{
}

smileTableParseError::smileTableParseError()
    : smileTableParseError("smileTableLoadError: smileTableParseError")
{
}

smileTableParseError::smileTableParseError(char const* a_what)
    : smileTableLoadError(a_what)
{
}

smileTableXmlParseError::smileTableXmlParseError()
    : smileTableParseError("smileTableParseError: smileTableXmlParseError")
{
}

smileTableInvalieError::smileTableInvalieError()
    : smileTableParseError("smileTableParseError: smileTableInvalieError")
{
}

} // namespace NSmiles
