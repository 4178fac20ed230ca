/*
 * Turns a DOM tree of XML-RPC style values into nested QVariants. Parsing starts at the element
 * given to the constructor: a value element is unwrapped, and the tag of its first child element
 * picks the conversion. Structs and arrays send their contents back through the element overload
 * of parse, so the result nests as the document does. Failures are collected in m_error and do not
 * stop the walk, so the caller gets what could be read together with a success flag.
 */
#include <zyl/settings/xmlparser.h>

#include <zyl/settings/xmltypes.h>

#include <QColor>
#include <QKeySequence>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace NXml {

namespace {

// Numbers are read in the C locale; an unreadable one is 0.
double number(QString const& a_text)
{
    bool ok = false;
    double const result = a_text.toDouble(&ok);
    return ok ? result : 0;
}

} // namespace

CParser::CParser(QDomElement const& a_element)
    : m_element(a_element)
{
}

QVariant CParser::parse(bool& a_ok)
{
    // The walk has to finish before a_ok is set, since m_error can be raised at any depth. Nothing
    // here lowers it again, so a parser that failed once reports failure on later calls too.
    QVariant const result = parse(m_element);
    a_ok = !m_error;
    return result;
}

QVariant CParser::parse(QDomElement const& a_element)
{
    // A missing element or another tag gives an invalid QVariant without raising m_error, so a
    // struct member that has no value still counts as readable. An empty value element does raise
    // it, in parseDate.
    if (a_element.isNull() || a_element.tagName() != NXml::value)
        return QVariant();
    return parseDate(a_element.firstChildElement());
}

double CParser::childNumber(QDomElement const& a_element, QString const& a_name) const
{
    return number(a_element.firstChildElement(a_name).text());
}

QVariant CParser::parseDate(QDomElement const& a_element)
{
    QString const kind = a_element.tagName();
    QString const text = a_element.text();
    if (a_element.isNull()) {
        m_error = true;
        return QVariant();
    }
    if (kind == types::Int) {
        bool ok = false;
        qlonglong const result = text.toLongLong(&ok);
        // Unreadable or out-of-range text becomes 0 and is not an error: "42" gives 42, "4x" gives
        // 0.
        return QVariant(ok ? result : qlonglong(0));
    }
    if (kind == types::String)
        return QVariant(text);
    if (kind == types::Bool)
        return QVariant(text == QLatin1String("1"));
    if (kind == types::Double)
        return QVariant(number(text));
    if (kind == types::Struct)
        return QVariant(parserStruct(a_element));
    if (kind == types::Array)
        return QVariant(parseArray(a_element));
    if (kind == types::KeySequence)
        return QVariant::fromValue(QKeySequence::fromString(text, QKeySequence::PortableText));
    if (kind == types::Color)
        return QVariant::fromValue(QColor(text));
    if (kind == types::Point)
        return QVariant(QPointF(childNumber(a_element, types::PointMember::Horizontal),
            childNumber(a_element, types::PointMember::Vertical)));
    if (kind == types::Size)
        return QVariant(QSizeF(
            childNumber(a_element, types::SizeMember::Width), childNumber(a_element, types::SizeMember::Height)));
    if (kind == types::Rect) {
        // The corner and size are not wrapped in value elements, so they go straight to parseDate,
        // whose point and size branches match the same tag names. If either is missing, parseDate
        // gets a null element and raises m_error.
        QPointF const topLeft = parseDate(a_element.firstChildElement(types::RectMemeber::LeftTopPoint)).toPointF();
        QSizeF const size = parseDate(a_element.firstChildElement(types::RectMemeber::Size)).toSizeF();
        return QVariant(QRectF(topLeft, size));
    }
    if (kind == types::byteArray)
        return QVariant(QByteArray::fromBase64(text.toLatin1()));
    if (kind == types::Nil)
        return QVariant();
    m_error = true;
    return QVariant();
}

QList<QVariant> CParser::parseArray(QDomElement const& a_element)
{
    QList<QVariant> result;
    QDomElement const data = a_element.firstChildElement(NXml::data);
    // Each child element takes one place in the list, even one that yields an invalid QVariant, so
    // positions match the document. Without a data element the list is empty.
    for (QDomElement item = data.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        result.append(parse(item));
    return result;
}

QMap<QString, QVariant> CParser::parserStruct(QDomElement const& a_element)
{
    QMap<QString, QVariant> result;
    for (QDomElement member = a_element.firstChildElement(NXml::member); !member.isNull();
         member = member.nextSiblingElement(NXml::member)) {
        QString const key = member.firstChildElement(NXml::name).text();
        // On a repeated name the later member wins, because insert replaces the earlier value.
        result.insert(key, parse(member.firstChildElement(NXml::value)));
    }
    return result;
}

} // namespace NXml
