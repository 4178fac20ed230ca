/*
 * Supplies the HTML for the parts of a message one by one; end() then works on the assembled text
 * and turns paragraph borders into breaks. Addresses and smile codes are escaped here before they
 * enter the markup.
 */
#include "simple_html_policy.h"

#include "smile_code.h"
#include "tags.h"

namespace textconvertor {

QString SimpleReplacmentForHtml::replaceSpace(bool) const
{
    return QStringLiteral(" ");
}

QString SimpleReplacmentForHtml::replaceTab(bool a_inCode) const
{
    return a_inCode ? QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") : QStringLiteral(" ");
}

QString SimpleReplacmentForHtml::replaceMM(bool a_open) const
{
    return a_open ? QStringLiteral("<HTML><BODY>") : QStringLiteral("</BODY></HTML>");
}

QString SimpleReplacmentForHtml::replaceCode(bool a_open) const
{
    return a_open ? QStringLiteral("{{{<code>") : QStringLiteral("</code>}}}");
}

QString SimpleReplacmentForHtml::replaceSmile(Type const& a_type, QString const&) const
{
    return smileCode(m_smiles, a_type).toHtmlEscaped();
}

QString SimpleReplacmentForHtml::replaceLink(QString const& a_address) const
{
    QString const address = a_address.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(address);
}

QString SimpleReplacmentForHtml::end(QString const& a_text) const
{
    QString result = a_text;
    // Borders between paragraphs have to be replaced before the single tags are removed; the other
    // way round, "a" and "b" from two paragraphs would run together as "ab".
    result.replace(closePagaraphTag + openParagraphTag, breakLineTag);
    result.remove(openParagraphTag);
    result.remove(closePagaraphTag);
    return result;
}

} // namespace textconvertor
