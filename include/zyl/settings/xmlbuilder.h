#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace NXml {

// Writes one QVariant as a typed "value" element of the given document.
class CBuilder
{
public:
    CBuilder(QVariant const& a_value, QDomDocument const& a_document);

    // The value element, built on first use.
    QDomElement result();
    void build();

    QDomElement buildValue(QVariant const& a_value);
    // The kind element of any value; null for a kind without a written form.
    QDomElement buildDate(QVariant const& a_value);
    QDomElement buildArray(QList<QVariant>& a_list);
    void buildStruct(QMap<QString, QVariant> a_map, QDomNode& a_node);

private:
    QDomElement textElement(QString const& a_name, QString const& a_text);
    QDomElement pointElement(QPointF const& a_point);
    QDomElement sizeElement(QSizeF const& a_size);

    QVariant m_value;
    QDomElement m_result;
    QDomDocument m_document;
};

} // namespace NXml
