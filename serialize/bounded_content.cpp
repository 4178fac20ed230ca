#include <weftline/serialize/attributebound.h>
#include <weftline/serialize/xml.h>

#include "layoutblanks.h"
#include "measurabletext.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

namespace NSerialize {

namespace {

// The texts of blanks only that elements hold, by the element's place in
// document order: the DOM parser drops them. Of an element with children,
// the blanks before its first child that are not the layout.
using BlankTexts = QHash<int, QString>;

// What the DOM parser drops as white space: any blank character, a no-break
// space too, and a "\r" written as a reference, which the stream reader
// does not call white space.
bool isBlank(QStringRef const& a_text)
{
    return std::all_of(a_text.begin(), a_text.end(), [](QChar a_char) { return a_char.isSpace(); });
}

void tellRefusal(
    QXmlStreamReader const& a_reader, QString const& a_error, QString* a_errorOut, int* a_line, int* a_column)
{
    if (a_errorOut)
        *a_errorOut = a_error;
    if (a_line)
        *a_line = int(a_reader.lineNumber());
    if (a_column)
        *a_column = int(a_reader.columnNumber());
}

// What the stream reader made of a text.
struct Measure
{
    enum Outcome
    {
        Within,
        TooDeep,
        Unreadable,
    } outcome
        = Within;
    // Of an unreadable text: the characters read before the fault, and
    // whether the text ended before its root did.
    qint64 readCharacters = 0;
    bool cutShort = false;
};

// The stream reader keeps its open elements on the heap, so it measures the
// depth of any text. What it cannot read of a_text, a measurable text, the
// DOM parser cannot read either, but the DOM parser may read on past that
// point into nesting beyond measure: only what was read is left to the DOM
// parser then. With a_blanks it notes the texts of blanks only as well.
Measure measure(QString const& a_text, QString* a_error, int* a_line, int* a_column, BlankTexts* a_blanks)
{
    Measure result;
    QXmlStreamReader reader(a_text);
    int depth = 0;
    int elements = 0;
    // The element just opened while only blanks followed it; -1 else.
    int blankElement = -1;
    // Its blanks so far, in one buffer kept for the whole text: a layout
    // piece follows nearly every start tag.
    QString blank;
    if (a_blanks)
        blank.reserve(256);
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (a_blanks && blankElement >= 0 && !blank.isEmpty() && !isLayoutBlanks(blank))
                a_blanks->insert(blankElement, QString(blank.constData(), blank.size()));
            if (++depth > kMaxXmlDepth) {
                tellRefusal(reader,
                    QStringLiteral("elements nested deeper than %1 levels at line %2")
                        .arg(kMaxXmlDepth)
                        .arg(reader.lineNumber()),
                    a_error, a_line, a_column);
                result.outcome = Measure::TooDeep;
                return result;
            }
            blankElement = elements++;
            blank.truncate(0);
        } else if (token == QXmlStreamReader::Characters && a_blanks && blankElement >= 0) {
            if (isBlank(reader.text()))
                blank += reader.text();
            else
                blankElement = -1;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (a_blanks && blankElement >= 0 && !blank.isEmpty())
                a_blanks->insert(blankElement, QString(blank.constData(), blank.size()));
            blankElement = -1;
        } else if (token == QXmlStreamReader::Invalid) {
            tellRefusal(reader, reader.errorString(), a_error, a_line, a_column);
            result.outcome = Measure::Unreadable;
            result.readCharacters = reader.characterOffset();
            result.cutShort = reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        }
    }
    return result;
}

bool hasTextChild(QDomNode const& a_node)
{
    for (QDomNode child = a_node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText())
            return true;
    }
    return false;
}

QString textOf(QString const& a_text)
{
    return a_text;
}

QString textOf(QByteArray const& a_text)
{
    return decodedXml(a_text);
}

// The text up to the attribute of a start tag past the bound: the stream
// reader never gets that tag whole, and reads the text as cut there.
QString withinAttributeBound(QString const& a_text, bool& a_exceeded)
{
    CAttributeCount count;
    qint64 const within = count.take(a_text.constData(), a_text.size());
    a_exceeded = count.isExceeded();
    return a_exceeded ? a_text.left(int(within)) : a_text;
}

// Gives the noted texts back to their elements, walked in document order;
// an element whose other text the DOM kept has that text alone.
void restoreBlanks(QDomDocument& a_document, BlankTexts const& a_blanks)
{
    int element = 0;
    int left = a_blanks.size();
    QDomNode node = a_document.documentElement();
    while (!node.isNull() && left > 0) {
        bool const descend = node.hasChildNodes();
        if (node.isElement()) {
            auto const found = a_blanks.constFind(element++);
            if (found != a_blanks.constEnd()) {
                --left;
                if (!descend)
                    node.appendChild(a_document.createTextNode(found.value()));
                else if (!hasTextChild(node))
                    node.insertBefore(a_document.createTextNode(found.value()), node.firstChild());
            }
        }
        if (descend) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull())
            node = node.parentNode();
        if (!node.isNull())
            node = node.nextSibling();
    }
}

template <typename Text>
bool setContentWithin(QDomDocument& a_document, Text const& a_text, QString* a_error, int* a_line = nullptr,
    int* a_column = nullptr, BlankTexts* a_blanks = nullptr)
{
    // The DOM parser reads the very text that was measured, decoded once.
    bool exceeded = false;
    QString const text = withinAttributeBound(textOf(a_text), exceeded);
    Measure const measured = measure(measurableXml(text), a_error, a_line, a_column, a_blanks);
    if (exceeded && measured.cutShort && a_error)
        *a_error = CAttributeCount::refusal();
    switch (measured.outcome) {
    case Measure::Within:
        return a_document.setContent(text, false, a_error, a_line, a_column);
    case Measure::TooDeep:
        a_document.clear();
        return false;
    case Measure::Unreadable:
        // What precedes the fault stays in the document, as of a cut text.
        a_document.setContent(text.left(int(measured.readCharacters)), false);
        return false;
    }
    return false;
}

template <typename Text>
bool setTreeContentWithin(
    QDomDocument& a_document, Text const& a_text, QString* a_error, int* a_line = nullptr, int* a_column = nullptr)
{
    BlankTexts blanks;
    if (!setContentWithin(a_document, a_text, a_error, a_line, a_column, &blanks))
        return false;
    if (!blanks.isEmpty())
        restoreBlanks(a_document, blanks);
    return true;
}

} // namespace

bool setBoundedContent(QDomDocument& a_document, QByteArray const& a_text, QString* a_error, int* a_line, int* a_column)
{
    return setContentWithin(a_document, a_text, a_error, a_line, a_column);
}

bool setBoundedContent(QDomDocument& a_document, QByteArray const& a_text, QString* a_error)
{
    return setContentWithin(a_document, a_text, a_error);
}

bool setBoundedContent(QDomDocument& a_document, QString const& a_text, QString* a_error)
{
    return setContentWithin(a_document, a_text, a_error);
}

bool setTreeContent(QDomDocument& a_document, QByteArray const& a_text, QString* a_error, int* a_line, int* a_column)
{
    return setTreeContentWithin(a_document, a_text, a_error, a_line, a_column);
}

bool setTreeContent(QDomDocument& a_document, QString const& a_text, QString* a_error)
{
    return setTreeContentWithin(a_document, a_text, a_error);
}

} // namespace NSerialize
