#pragma once

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace NXml {

// Reads a typed "value" element back into a QVariant. Never throws: what it
// cannot read becomes an invalid value, and unknown kinds set the error flag.
class CParser
{
public:
    explicit CParser(QDomElement const& a_element);

    // a_ok is false when an unrecognised kind was met anywhere.
    QVariant parse(bool& a_ok);
    QVariant parse(QDomElement const& a_element);
    QVariant parseDate(QDomElement const& a_element);
    QList<QVariant> parseArray(QDomElement const& a_element);
    QMap<QString, QVariant> parserStruct(QDomElement const& a_element);

private:
    double childNumber(QDomElement const& a_element, QString const& a_name) const;

    QDomElement m_element;
    bool m_error = false;
};

} // namespace NXml
