/*
 * Turns a name into one that can stand as a single path component, by putting underscores in place
 * of separators and wildcards.
 */
#include <zyl/paths/safename.h>

namespace paths {

bool isDotName(QString const& a_name)
{
    return a_name == QLatin1String(".") || a_name == QLatin1String("..");
}

QString withoutSeparators(QString const& a_name)
{
    QString result = a_name;
    return result.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
}

QString safeName(QString const& a_name)
{
    QString result = withoutSeparators(a_name);
    result.replace(QLatin1Char('?'), QLatin1Char('_')).replace(QLatin1Char('*'), QLatin1Char('_'));
    // Filling keeps the length, so ".." becomes "__", while "a/b?" has become "a_b_" above. An
    // empty name stays empty.
    if (isDotName(result))
        result.fill(QLatin1Char('_'));
    return result;
}

} // namespace paths
