#include <zyl/controls/truncatestring.h>

#include <QFontMetrics>
#include <QHash>
#include <QMap>

namespace {

QString const kEllipsis = QStringLiteral("...");

// Filled on demand and kept until the program ends; the metrics are made
// once per font (fonts compared by their ordering) and key the other two.
struct Caches
{
    QMap<QFont, QFontMetrics const*> metrics;
    QHash<QFontMetrics const*, int> ellipsisWidths;
    QHash<QFontMetrics const*, QHash<QString, QHash<int, QString>>> results;
};

Caches& caches()
{
    // Never destroyed: the metrics must not outlive the application object.
    static Caches* const all = new Caches;
    return *all;
}

QFontMetrics const* metricsFor(QFont const& a_font)
{
    QFontMetrics const*& metrics = caches().metrics[a_font];
    if (!metrics)
        metrics = new QFontMetrics(a_font);
    return metrics;
}

int ellipsisWidth(QFontMetrics const* a_metrics)
{
    auto found = caches().ellipsisWidths.constFind(a_metrics);
    if (found == caches().ellipsisWidths.constEnd())
        found = caches().ellipsisWidths.insert(a_metrics, a_metrics->horizontalAdvance(kEllipsis));
    return *found;
}

} // namespace

QString zylTruncateString(QString const& a_text, QFont const& a_font, int a_width)
{
    QFontMetrics const* const metrics = metricsFor(a_font);
    int const ellipsis = ellipsisWidth(metrics);
    if (a_width <= ellipsis)
        return QString();
    QHash<int, QString>& byWidth = caches().results[metrics][a_text];
    auto const cached = byWidth.constFind(a_width);
    if (cached != byWidth.constEnd())
        return *cached;
    // Most texts fit with room to spare: measured whole, with a pixel for
    // each character's rounding, they need no walk. A contact list shaped
    // every caption character by character the first time it showed it.
    if (ellipsis + metrics->horizontalAdvance(a_text) + a_text.size() < a_width) {
        byWidth.insert(a_width, a_text);
        return a_text;
    }
    int width = ellipsis;
    int count = 0;
    // Character by character, in context (combining marks have no width of
    // their own); Qt 5.15 deprecates charWidth without a replacement.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    while (count < a_text.size() && width < a_width) {
        width += metrics->charWidth(a_text, count);
        ++count;
    }
    QT_WARNING_POP
    QString const result = count == a_text.size() ? a_text : a_text.left(count - 1) + kEllipsis;
    byWidth.insert(a_width, result);
    return result;
}
