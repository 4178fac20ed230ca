#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>

#include "layoutblanks.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace NSerialize {

namespace {

// The open elements of the read, the node and its text so far. A run of
// text between two pieces of markup is one text node of the DOM, dropped
// when it is blank.
struct OpenElement
{
    CNodePtr node;
    QString text;
    QString blanks;
    // The blanks before the first child when they are not the layout.
    QString leadingBlanks;
    QString run;
    bool hasText = false;
    bool hasChildren = false;

    void endRun()
    {
        if (run.isEmpty())
            return;
        bool const blank = std::all_of(run.begin(), run.end(), [](QChar a_char) { return a_char.isSpace(); });
        if (blank) {
            blanks += run;
        } else {
            text += run;
            hasText = true;
        }
        run.clear();
    }

    static OpenElement of(CNodePtr a_node)
    {
        OpenElement open;
        open.node = std::move(a_node);
        return open;
    }
};

void closeElement(OpenElement& a_open, Loader& a_strings)
{
    a_open.endRun();
    if (a_open.hasText)
        a_open.node->setText(a_open.text.isNull() ? QStringLiteral("") : a_strings.sharedText(a_open.text));
    else if (!a_open.hasChildren && !a_open.blanks.isEmpty())
        a_open.node->setText(a_strings.sharedText(a_open.blanks));
    else if (!a_open.leadingBlanks.isEmpty())
        a_open.node->setText(a_strings.sharedText(a_open.leadingBlanks));
}

} // namespace

CNodePtr readElement(QXmlStreamReader& a_reader)
{
    if (!a_reader.isStartElement())
        return nullptr;
    // Equal tags and texts share one string, as a DOM's read does.
    Loader strings;
    // Kept on the heap, so that no text nests the read into the stack.
    QVector<OpenElement> open;
    open.append(OpenElement::of(std::make_shared<CNode>(strings.sharedTag(a_reader.qualifiedName().toString()))));
    while (!a_reader.atEnd()) {
        QXmlStreamReader::TokenType const token = a_reader.readNext();
        OpenElement& current = open.last();
        if (token == QXmlStreamReader::Characters && !a_reader.isCDATA()) {
            current.run += a_reader.text();
            continue;
        }
        current.endRun();
        if (token == QXmlStreamReader::Characters) {
            // A CDATA section is a node of its own, kept as it is.
            current.text += a_reader.text();
            current.hasText = true;
        } else if (token == QXmlStreamReader::StartElement) {
            if (open.size() >= kMaxXmlDepth) {
                a_reader.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxXmlDepth));
                break;
            }
            auto node = std::make_shared<CNode>(strings.sharedTag(a_reader.qualifiedName().toString()));
            if (!current.hasChildren && !isLayoutBlanks(current.blanks))
                current.leadingBlanks = current.blanks;
            current.hasChildren = true;
            current.node->append(node);
            open.append(OpenElement::of(std::move(node)));
        } else if (token == QXmlStreamReader::EndElement) {
            closeElement(current, strings);
            CNodePtr const done = open.takeLast().node;
            if (open.isEmpty())
                return done;
        }
    }
    return nullptr;
}

} // namespace NSerialize
