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

// Reads one document; equal texts of the document share one string, and
// tag names go through the interned-string tables (optim).
class Loader
{
public:
    CNodePtr node(QDomElement const& a_element);

private:
    QString sharedTag(QString const& a_name);
    QString sharedText(QString const& a_text);

    QHash<QString, QString> m_strings;
    QHash<QString, QString> m_tags; // names already passed through optim
};

} // namespace NSerialize
