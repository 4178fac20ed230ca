#include <weftline/serialize/xml.h>

#include "emptytext.h"

#include <zyl/zylutils/optim.h>

#include <QDomCDATASection>
#include <QDomText>

namespace NSerialize {

QDomDocument toXml(CNodePtr const& a_root)
{
    QDomDocument document;
    QDomElement root = _element(document, a_root);
    if (!root.isNull())
        document.appendChild(root);
    return document;
}

QDomElement _element(QDomDocument& a_document, CNodePtr const& a_node)
{
    if (!a_node)
        return QDomElement();
    QDomElement element = a_document.createElement(a_node->tag());
    QString const text = a_node->text();
    if (!text.isEmpty())
        element.appendChild(a_document.createTextNode(text));
    else if (marksEmptyText(a_node->tag(), text, !a_node->isEmpty()))
        element.appendChild(a_document.createCDATASection(text));
    for (CNodePtr const& child : *a_node)
        element.appendChild(_element(a_document, child));
    return element;
}

CNodePtr fromXml(QDomDocument const& a_document)
{
    if (!a_document.hasChildNodes())
        return std::make_shared<CNode>();
    Loader loader;
    return loader.node(a_document.documentElement());
}

CNodePtr Loader::node(QDomElement const& a_element)
{
    auto result = std::make_shared<CNode>(sharedTag(a_element.tagName()));
    int elements = 0;
    for (QDomNode child = a_element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            ++elements;
    }
    // Reserved exactly, so the child vector needs no shrinking afterwards.
    result->reserve(elements);
    QString text;
    bool hasText = false;
    for (QDomNode child = a_element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText()) {
            QString const piece = child.toText().data();
            if (hasText)
                text += piece;
            else
                text = piece;
            hasText = true;
        } else if (child.isElement()) {
            result->append(node(child.toElement()));
        }
    }
    if (hasText) {
        // Pieces of text nodes are never null, but appending may leave an
        // empty result without data; keep it as the empty string.
        result->setText(text.isNull() ? QStringLiteral("") : sharedText(text));
    }
    return result;
}

QString Loader::sharedTag(QString const& a_name)
{
    // The interned tables only grow, so a name's instance stays the same
    // for the whole load; asking them once per distinct name is enough.
    auto found = m_tags.constFind(a_name);
    if (found != m_tags.constEnd())
        return found.value();
    QString const shared = optim::intern<Loader>(a_name);
    m_tags.insert(shared, shared);
    return shared;
}

QString Loader::sharedText(QString const& a_text)
{
    auto found = m_strings.constFind(a_text);
    if (found != m_strings.constEnd())
        return found.value();
    m_strings.insert(a_text, a_text);
    return a_text;
}

} // namespace NSerialize
