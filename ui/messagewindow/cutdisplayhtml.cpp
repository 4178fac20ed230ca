/*
 * Shortens HTML without splitting its markup. cutDisplayHtml walks token by token, keeps a stack
 * of the open elements, stops before the token that would cross the limit and closes what is still
 * open. shownMessageHtml applies this with the page's bound and takes the length of its note off
 * the limit first.
 */
#include "cutdisplayhtml.h"

#include "pagebounds.h"
#include "translated.h"

#include <QStringList>

namespace {

// These two have no closing tag, so on the stack they would stay open and be closed at the cut.
bool isVoidElement(QStringRef const& a_name)
{
    return a_name.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0
        || a_name.compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
}

// The end of the token at a_at: a whole tag, a whole entity or one
// character, both halves of a surrogate pair together.
int tokenEnd(QString const& a_html, int a_at)
{
    QChar const first = a_html.at(a_at);
    QChar const closing = first == QLatin1Char('<') ? QLatin1Char('>') : QLatin1Char(';');
    if (first == QLatin1Char('<') || first == QLatin1Char('&')) {
        int const end = a_html.indexOf(closing, a_at + 1);
        // A tag or entity without its end runs to the end of the text, so it is kept or dropped
        // whole.
        return end < 0 ? a_html.size() : end + 1;
    }
    bool const pair = first.isHighSurrogate() && a_at + 1 < a_html.size() && a_html.at(a_at + 1).isLowSurrogate();
    return a_at + (pair ? 2 : 1);
}

// Tracks the elements a tag opens or closes.
void followTag(QStringRef const& a_tag, QStringList* a_open)
{
    bool const closing = a_tag.startsWith(QLatin1String("</"));
    QStringRef name = a_tag.mid(closing ? 2 : 1);
    int end = 0;
    while (end < name.size() && name.at(end).isLetterOrNumber())
        ++end;
    name = name.left(end);
    if (name.isEmpty() || isVoidElement(name) || a_tag.endsWith(QLatin1String("/>")))
        return;
    // A closing tag that does not match the innermost open element leaves the stack as it is.
    if (!closing)
        a_open->append(name.toString().toLower());
    else if (!a_open->isEmpty() && a_open->last() == name.toString().toLower())
        a_open->removeLast();
}

} // namespace

QString cutDisplayHtml(QString const& a_html, int a_characters)
{
    if (a_html.size() <= a_characters)
        return a_html;
    QStringList open;
    int at = 0;
    while (at < a_html.size()) {
        int const end = tokenEnd(a_html, at);
        if (end > a_characters)
            break;
        if (a_html.at(at) == QLatin1Char('<'))
            followTag(a_html.midRef(at, end - at), &open);
        at = end;
    }
    // The limit counts only what is taken from a_html. With a limit of 5, "<b>abcdef</b>" is cut
    // to "<b>ab", and the closing tag then makes it 9 characters.
    QString result = a_html.left(at);
    while (!open.isEmpty())
        result += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
    return result;
}

QString shownMessageHtml(QString const& a_html)
{
    if (a_html.size() <= kPageCharacters)
        return a_html;
    QString const note
        = QStringLiteral("<br><span class=\"zylcutnote\">%1</span>")
              .arg(translated("Сообщение показано не целиком: полностью оно есть в истории").toHtmlEscaped());
    return cutDisplayHtml(a_html, int(kPageCharacters) - note.size()) + note;
}
