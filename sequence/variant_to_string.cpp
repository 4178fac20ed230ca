/*
 * Turns a QVariant into indented text by recursion: a map or list opens a line for each entry, and
 * anything else becomes its type name and value. m_level carries the depth from convert() to
 * lineStart() and is raised only around a nested call.
 */
#include <weftline/sequence/variant_to_string.h>

QString CConvertQVariantToSimpleString::convert(QVariant const& a_value)
{
    if (a_value.type() == QVariant::Map) {
        QString result = QStringLiteral("map:");
        QVariantMap const map = a_value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            result += lineStart() + it.key() + QLatin1Char(':');
            ++m_level;
            result += convert(it.value());
            --m_level;
        }
        return result;
    }
    if (a_value.type() == QVariant::List) {
        QString result = QStringLiteral("list:");
        for (QVariant const& element : a_value.toList()) {
            result += lineStart() + QStringLiteral("* ");
            ++m_level;
            result += convert(element);
            --m_level;
        }
        return result;
    }
    return QString::fromLatin1(a_value.typeName()) + QStringLiteral(": ") + a_value.toString();
}

QString CConvertQVariantToSimpleString::lineStart() const
{
    // At level 2 a line starts with a break and four spaces.
    return QLatin1Char('\n') + QString(2 * m_level, QLatin1Char(' '));
}
