#pragma once

#include <weftline/serialize/node.h>

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>

namespace NSerialize {

// A tree as an XML document: one element per node named by its tag, the
// node's text as the element's first child, then the children's elements.
// Turning the document into text and back is the caller's business.

// Empty for a null root.
QDomDocument toXml(CNodePtr const& a_root);

// The element of a node and its subtree, made in the document; null for a
// null node.
QDomElement _element(QDomDocument& a_document, CNodePtr const& a_node);

// Never null: an empty document reads as a node without a tag.
CNodePtr fromXml(QDomDocument const& a_document);

// The deepest nesting of elements that text read with setBoundedContent may
// have: far beyond any document of ours, and shallow enough that the DOM
// parser and the readers of the tree, all recursive, stay within the stack.
constexpr int kMaxXmlDepth = 256;

// The text of XML bytes as the DOM parser decodes it: by the encoding its
// declaration names, else by its byte order mark or the zero bytes of
// UTF-16 or -32 beside its leading '<', else as UTF-8.
QString decodedXml(QByteArray const& a_text);

// QDomDocument::setContent (without namespace processing) for XML from the
// network or from a file: text whose elements nest deeper than kMaxXmlDepth
// is refused before the DOM parser sees it, and so is a start tag of more
// than kMaxXmlAttributes attributes (attributebound.h). False, with the
// error in a_error when given, for text that nests too deep, has such a
// tag or does not parse; of text that has such a tag or does not parse the
// document keeps what precedes the fault, as the DOM parser keeps of a cut
// text, and of text that nests too deep nothing.
bool setBoundedContent(QDomDocument& a_document, QByteArray const& a_text, QString* a_error = nullptr);
// The same with the line and column of the error.
bool setBoundedContent(
    QDomDocument& a_document, QByteArray const& a_text, QString* a_error, int* a_line, int* a_column);
bool setBoundedContent(QDomDocument& a_document, QString const& a_text, QString* a_error = nullptr);

// setBoundedContent for the text of a tree: an element that holds blanks
// alone (" ", tabs, line breaks) keeps them as its text, as they were
// written, where the DOM parser drops them; so does one with children and
// no other text of the blanks before its first child, unless they are a
// line break and an indentation. Other blanks stay the layout of the text.
bool setTreeContent(QDomDocument& a_document, QByteArray const& a_text, QString* a_error = nullptr,
    int* a_line = nullptr, int* a_column = nullptr);
bool setTreeContent(QDomDocument& a_document, QString const& a_text, QString* a_error = nullptr);

// Reads one document; equal texts of the document share one string, and
// tag names go through the interned-string tables (optim).
class Loader
{
public:
    CNodePtr node(QDomElement const& a_element);
    // The one instance of a tag name or a text met in the document.
    QString sharedTag(QString const& a_name);
    QString sharedText(QString const& a_text);

private:
    QHash<QString, QString> m_strings;
    QHash<QString, QString> m_tags; // names already passed through optim
};

} // namespace NSerialize
