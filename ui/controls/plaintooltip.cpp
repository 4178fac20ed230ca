/*
 * Escapes text that Qt would take for rich text; pre-wrap keeps its spaces and line breaks.
 */
#include <zyl/controls/plaintooltip.h>

#include <QTextDocument>

QString zylPlainToolTip(QString const& a_text)
{
    if (!Qt::mightBeRichText(a_text))
        return a_text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + a_text.toHtmlEscaped() + QStringLiteral("</p>");
}
