/*
 * Implements errors that carry a text and named properties beside what(), and a function that
 * describes a captured exception. The free info prefers the error's own info(), which adds the
 * properties, and falls back to what() for other types.
 */
#include <weftline/sequence/logic_error.h>

#include <weftline/sequence/exception.h>
#include <weftline/sequence/variant_to_string.h>

BaseLogicError::BaseLogicError(char const* a_what, QString const& a_text)
    : std::logic_error(a_what)
    , m_text(a_text)
{
}

QString BaseLogicError::info() const
{
    QString const details = CConvertQVariantToSimpleString().convert(QVariant(m_properties));
    // An error made without a text is still headed by its what().
    QString const head = m_text.isEmpty() ? QString::fromUtf8(what()) : m_text;
    return QStringLiteral("%1\n%2").arg(head, details);
}

void BaseLogicError::setProperty(QString const& a_name, QVariant const& a_value)
{
    // A null value removes the name, so property() then answers as for a name that was never set.
    if (a_value.isNull())
        m_properties.remove(a_name);
    else
        m_properties.insert(a_name, a_value);
}

QVariant BaseLogicError::property(QString const& a_name) const
{
    return m_properties.value(a_name);
}

undefineError::undefineError()
    : BaseLogicError("undefine error", QStringLiteral("undefine error"))
{
}

namespace sequence {

QString info(exception const& a_exception)
{
    std::exception const* error = a_exception.get();
    if (!error)
        return QString();
    if (auto const* logicError = dynamic_cast<ILogicError const*>(error))
        return logicError->info();
    return QString::fromUtf8(error->what());
}

} // namespace sequence
