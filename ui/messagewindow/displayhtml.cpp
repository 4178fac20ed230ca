/*
 * Turns a message in the internal format into HTML for the conversation page. displayHtml gives a
 * policy object the smile convertor and the smile set, and the conversion takes the HTML for
 * blanks, code marks, smiles and links from that policy. Smile and link values arrive in the
 * internal format's escaping, so the policy undoes it before it decides and then escapes for HTML.
 * The policy counts the smiles as it goes, so each conversion needs a fresh one.
 */
#include "displayhtml.h"

#include "html_writer.h"
#include "ismile_set.h"
#include "linkpolicy.h"
#include "resources.h"
#include "templatefile.h"
#include "unescape.h"
#include <zyl/textconvertor/smile_convertor.h>

namespace {

QString const kSmileTemplatePath = QStringLiteral(":/messagewindow/Resources/smiletempl.html");
QString const kNbsp = QStringLiteral("&nbsp;");
constexpr int kShownSmiles = 100;

// The template is compiled in, so it cannot change while the program runs.
// A message's body keeps its white space, so a line end the file closes with
// would put the smile on a line of its own.
QString const& smileTemplate()
{
    // The resources have to be registered before the first read, because the static keeps whatever
    // that read returns.
    initMessageWindowResources();
    static QString const text = readTemplateFile(kSmileTemplatePath).trimmed();
    return text;
}

// Every variable in one pass: a value is never searched for variables.
QString fillSmileTemplate(
    QString const& a_template, QString const& a_caption, QString const& a_title, QString const& a_file)
{
    // Each number is an index into values and must also be the entry's own position in this list,
    // since the length of the name is read back with variables.at().
    static QList<QPair<QString, int>> const variables = { { QStringLiteral("%smileCaption%"), 0 },
        { QStringLiteral("%title%"), 1 }, { QStringLiteral("%smileFile%"), 2 } };
    QString const values[] = { a_caption, a_title, a_file };
    QString result;
    int done = 0;
    while (done < a_template.size()) {
        int best = -1;
        int bestVariable = -1;
        // The leftmost variable is taken first, so copying only moves forward. In "a%title%b" the
        // "a" is copied, then the title, and done goes from 0 to 8.
        for (auto const& variable : variables) {
            int const at = a_template.indexOf(variable.first, done);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestVariable = variable.second;
            }
        }
        if (best < 0)
            break;
        result += a_template.midRef(done, best - done);
        result += values[bestVariable];
        done = best + variables.at(bestVariable).first.size();
    }
    result += a_template.midRef(done);
    return result;
}

} // namespace

QString ReplacmentForDisplayHtml::replaceSpace(bool a_inCode) const
{
    return a_inCode ? kNbsp : QStringLiteral(" ");
}

QString ReplacmentForDisplayHtml::replaceTab(bool a_inCode) const
{
    return a_inCode ? kNbsp + kNbsp + kNbsp + kNbsp : QStringLiteral(" ");
}

QString ReplacmentForDisplayHtml::replaceMM(bool) const
{
    return QString();
}

QString ReplacmentForDisplayHtml::replaceCode(bool a_open) const
{
    return a_open ? QStringLiteral("<code>") : QStringLiteral("</code>");
}

QString ReplacmentForDisplayHtml::smileFile(textconvertor::Type const& a_type) const
{
    if (!m_smileSet)
        return QString();
    QMap<int, SmileFinded> found;
    // A set may draw a variant of its own, so "name:variant" is tried before the name alone.
    if (!a_type.variant.isEmpty())
        found = m_smileSet->findSmiles(a_type.name + QLatin1Char(':') + a_type.variant, 0);
    if (found.isEmpty())
        found = m_smileSet->findSmiles(a_type.name, 0);
    if (found.isEmpty())
        return QString();
    // QMap keeps its keys in order, so of several matches the one with the smallest key is used.
    return m_smileSet->findFileName(m_smileSet->pathToSmileSet(), found.first().id);
}

QString ReplacmentForDisplayHtml::replaceSmile(textconvertor::Type const& a_escapedType, QString const& a_text)
{
    textconvertor::Type const type { textconvertor::unescaped(a_escapedType.name),
        textconvertor::unescaped(a_escapedType.variant), QString() };
    QString const name = m_convertor ? m_convertor->mainSmile(type) : QLatin1Char('*') + type.name + QLatin1Char('*');
    // The count is checked before it rises, so 100 smiles are shown and the 101st becomes text. A
    // smile without an image counts as well.
    if (m_smilesShown == kShownSmiles) {
        QString const code = textconvertor::unescaped(a_escapedType.text);
        // The code is what the message itself carried; the name stands in when there is none.
        return (code.isEmpty() ? name : code).toHtmlEscaped();
    }
    ++m_smilesShown;
    QString const text = textconvertor::unescaped(a_text);
    QString const title = !text.isEmpty() ? text : (m_convertor ? m_convertor->alt(type) : QString());
    QString const file = smileFile(type);
    if (!m_smileSet || file.isEmpty())
        return QStringLiteral("<span title=\"%1\">%2</span>").arg(title.toHtmlEscaped(), name.toHtmlEscaped());
    return fillSmileTemplate(smileTemplate(), name.toHtmlEscaped(), name.toHtmlEscaped(), file.toHtmlEscaped());
}

QString ReplacmentForDisplayHtml::replaceLink(QString const& a_address) const
{
    QString const url = textconvertor::unescaped(a_address);
    // An address that starts with "www" has no scheme, and isOpenableAddress turns relative
    // addresses down. The scheme goes into the target only, and the visible text stays as written.
    QString const target
        = url.startsWith(QLatin1String("www"), Qt::CaseInsensitive) ? QStringLiteral("http://") + url : url;
    // A refused address stays in the message as text.
    if (!isOpenableAddress(target))
        return url.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), url.toHtmlEscaped());
}

QString ReplacmentForDisplayHtml::end(QString const& a_text) const
{
    return m_paragraphs.end(a_text);
}

QString displayHtml(QString const& a_internal, textconvertor::CSmileConvertor const* a_convertor, ISmileSet* a_smileSet)
{
    textconvertor::ConvertToHtml<ReplacmentForDisplayHtml> convertor(a_internal);
    // Both have to be set before convert(), which produces the smiles.
    convertor.policy().setSmileConvertor(a_convertor);
    convertor.policy().setSmileSet(a_smileSet);
    convertor.convert();
    return convertor.result();
}
