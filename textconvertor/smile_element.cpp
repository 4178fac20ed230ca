/*
 * Composes smile elements and takes them apart again. makeZylFormat() writes attribute values
 * escaped, so a quote inside a value can't end it early, and attribute() relies on that when it
 * reads up to the next quote.
 */
#include "smile_element.h"

#include "tags.h"

namespace textconvertor {
namespace {

// The value of a="..." or v="..." in the attribute text; null when absent.
QString attribute(QString const& a_attributes, QString const& a_key)
{
    int const at = a_attributes.indexOf(a_key);
    if (at < 0)
        return QString();
    int const begin = at + a_key.size();
    int const end = a_attributes.indexOf(QLatin1Char('"'), begin);
    if (end < 0)
        return QString();
    return a_attributes.mid(begin, end - begin);
}

void appendAttribute(QString& a_element, QString const& a_key, QString const& a_value)
{
    // An empty value leaves the attribute out; reading it back gives an empty text again.
    if (a_value.isEmpty())
        return;
    a_element += QLatin1Char(' ') + a_key + a_value.toHtmlEscaped() + QLatin1Char('"');
}

} // namespace

bool splitSmileElement(QString const& a_element, QString* a_attributes, Type* a_type)
{
    if (!a_element.startsWith(openSmileTagPart) || !a_element.endsWith(closeSmileTag))
        return false;
    // The end of the second tag, g2, must be the last character, so an element with a further tag
    // nested in it counts as malformed.
    int const g1 = a_element.indexOf(QLatin1Char('>'));
    int const l = g1 < 0 ? -1 : a_element.indexOf(QLatin1Char('<'), g1 + 1);
    int const g2 = l < 0 ? -1 : a_element.indexOf(QLatin1Char('>'), l + 1);
    if (g2 < 0 || g2 != a_element.size() - 1)
        return false;

    *a_attributes = a_element.mid(1, g1 - 1);
    QString const content = a_element.mid(g1 + 1, l - g1 - 1);
    // The first colon parts name and variant: "fun:big" gives "fun" and "big". A colon at the very
    // start parts nothing and stays in the name.
    int const colon = content.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        *a_type = Type { content, QString(), QString() };
    } else {
        *a_type = Type { content.left(colon), content.mid(colon + 1), QString() };
    }
    return !a_type->name.isEmpty();
}

QPair<Type, QString> parseSmileForData(QString const& a_element)
{
    QPair<Type, QString> result;
    QString attributes;
    if (!splitSmileElement(a_element, &attributes, &result.first))
        return QPair<Type, QString>();

    result.first.text = attribute(attributes, QStringLiteral("v=\""));
    result.second = attribute(attributes, QStringLiteral("a=\""));
    return result;
}

QString makeZylFormat(Type const& a_type, QString const& a_alt, QString const& a_code)
{
    QString element = openSmileTagPart;
    appendAttribute(element, QStringLiteral("a=\""), a_alt);
    appendAttribute(element, QStringLiteral("v=\""), a_code);
    // Name and variant go in unescaped; those filed by CSmileConvertor have passed checkStr(),
    // which refuses quotes, angle brackets and line breaks.
    element += QLatin1Char('>') + a_type.name;
    if (!a_type.variant.isEmpty())
        element += QLatin1Char(':') + a_type.variant;
    return element + closeSmileTag;
}

} // namespace textconvertor
