#include "cookiemask.h"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

namespace NZylServer {

namespace {

QString const kCookie = QStringLiteral("cookie");
QString const kMask = QStringLiteral("***");

// The member's name, then its value: a string (quotes plain or escaped as
// in XML text, escapes inside it skipped) or anything up to the next
// separator.
QRegularExpression const& cookieMember()
{
    static QRegularExpression const pattern(QStringLiteral(
        R"(((?:"|&quot;)cookie(?:"|&quot;)\s*:\s*)(?:(?:"|&quot;)(?:\\.|(?!&quot;)[^"\\])*(?:"|&quot;)|[^,}\]\s<]+))"));
    return pattern;
}

} // namespace

QVariant maskCookies(QVariant const& a_value)
{
    if (a_value.type() == QVariant::Map) {
        QVariantMap map = a_value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = it.key() == kCookie ? QVariant(kMask) : maskCookies(it.value());
        return map;
    }
    if (a_value.type() == QVariant::List) {
        QVariantList list = a_value.toList();
        for (QVariant& item : list)
            item = maskCookies(item);
        return list;
    }
    return a_value;
}

QString maskCookies(QString const& a_text)
{
    if (!a_text.contains(kCookie))
        return a_text;
    QString masked = a_text;
    return masked.replace(cookieMember(), QStringLiteral("\\1\"***\""));
}

} // namespace NZylServer
