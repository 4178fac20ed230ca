/*
 * Turns a QVariant into a tree of DOM elements created by m_document. buildValue() makes a wrapper
 * element and lets buildDate() choose its typed child from the variant's type. Lists and maps go
 * on to buildArray() and buildStruct(), which call buildValue() for each entry, so the tree nests
 * as the input does. The finished tree is not inserted into the document; that is left to the
 * caller of result().
 */
#include <zyl/settings/xmlbuilder.h>

#include <zyl/settings/xmltypes.h>

#include <QColor>
#include <QKeySequence>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace NXml {

namespace {

// Geometry keeps six significant digits, doubles fifteen; Qt 5's own
// conversion would write the shortest round-trip form instead.
int const kGeometryDigits = 6;
int const kDoubleDigits = 15;

QString geometryNumber(qreal a_number)
{
    // Format 'g' drops trailing zeros and turns to exponents for large numbers: 1234.5678 becomes
    // 1234.57 and 1234567 becomes 1.23457e+06.
    return QString::number(a_number, 'g', kGeometryDigits);
}

} // namespace

CBuilder::CBuilder(QVariant const& a_value, QDomDocument const& a_document)
    : m_value(a_value)
    , m_document(a_document)
{
}

QDomElement CBuilder::result()
{
    // Built on the first call only. QDomElement is a shared handle, so later calls return the same
    // node, and appending it in a second place moves it there.
    if (m_result.isNull())
        build();
    return m_result;
}

void CBuilder::build()
{
    m_result = buildValue(m_value);
}

QDomElement CBuilder::buildValue(QVariant const& a_value)
{
    QDomElement value = m_document.createElement(NXml::value);
    QDomElement const kind = buildDate(a_value);
    // A null element means that buildDate() knows no form for the type; the wrapper then stays
    // empty but is still returned, so a list keeps its length and a struct its member.
    if (!kind.isNull())
        value.appendChild(kind);
    return value;
}

QDomElement CBuilder::textElement(QString const& a_name, QString const& a_text)
{
    QDomElement element = m_document.createElement(a_name);
    element.appendChild(m_document.createTextNode(a_text));
    return element;
}

QDomElement CBuilder::pointElement(QPointF const& a_point)
{
    QDomElement point = m_document.createElement(types::Point);
    point.appendChild(textElement(types::PointMember::Horizontal, geometryNumber(a_point.x())));
    point.appendChild(textElement(types::PointMember::Vertical, geometryNumber(a_point.y())));
    return point;
}

QDomElement CBuilder::sizeElement(QSizeF const& a_size)
{
    QDomElement size = m_document.createElement(types::Size);
    size.appendChild(textElement(types::SizeMember::Width, geometryNumber(a_size.width())));
    size.appendChild(textElement(types::SizeMember::Height, geometryNumber(a_size.height())));
    return size;
}

QDomElement CBuilder::buildDate(QVariant const& a_value)
{
    // The stored type decides, not what the variant could be converted to: a string holding 5
    // stays a string.
    switch (a_value.userType()) {
    case QMetaType::Bool:
        return textElement(types::Bool, a_value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Going through text keeps the full range of all four types, including unsigned 64-bit
        // values that a signed integer cannot hold.
        return textElement(types::Int, a_value.toString());
    case QMetaType::Double:
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
        return textElement(types::Double, QString::number(a_value.toDouble(), 'g', kDoubleDigits));
    case QMetaType::QString:
        return textElement(types::String, a_value.toString());
    case QMetaType::QByteArray:
        // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
        return textElement(types::byteArray, QString::fromLatin1(a_value.toByteArray().toBase64()));
    case QMetaType::QVariantMap: {
        QDomElement structure = m_document.createElement(types::Struct);
        buildStruct(a_value.toMap(), structure);
        return structure;
    }
    case QMetaType::QVariantList: {
        QDomElement array = m_document.createElement(types::Array);
        QList<QVariant> list = a_value.toList();
        array.appendChild(buildArray(list));
        return array;
    }
    case QMetaType::QPoint:
    case QMetaType::QPointF:
        return pointElement(a_value.toPointF());
    case QMetaType::QSize:
    case QMetaType::QSizeF:
        return sizeElement(a_value.toSizeF());
    case QMetaType::QRect:
    case QMetaType::QRectF: {
        // Both kinds are brought to QRectF so that one path writes the corner and then the size.
        QRectF const rect = a_value.userType() == QMetaType::QRect ? QRectF(a_value.toRect()) : a_value.toRectF();
        QDomElement element = m_document.createElement(types::Rect);
        element.appendChild(pointElement(rect.topLeft()));
        element.appendChild(sizeElement(rect.size()));
        return element;
    }
    case QMetaType::QColor:
        // name() gives the form #rrggbb, so opaque red becomes #ff0000.
        return textElement(types::Color, a_value.value<QColor>().name());
    case QMetaType::QKeySequence:
        return textElement(types::KeySequence, a_value.value<QKeySequence>().toString(QKeySequence::NativeText));
    default:
        // An invalid variant ends here. A null QString does not: its type is matched above, and it
        // becomes a string element with empty text.
        if (a_value.isNull())
            return m_document.createElement(types::Nil);
        return QDomElement();
    }
}

QDomElement CBuilder::buildArray(QList<QVariant>& a_list)
{
    QDomElement data = m_document.createElement(NXml::data);
    // Items are appended in list order, each in its own wrapper; an empty list gives an empty data
    // element.
    for (QVariant const& item : a_list)
        data.appendChild(buildValue(item));
    return data;
}

void CBuilder::buildStruct(QMap<QString, QVariant> a_map, QDomNode& a_node)
{
    // QMap iterates in ascending key order, so equal maps give their members in the same order.
    for (auto it = a_map.constBegin(); it != a_map.constEnd(); ++it) {
        QDomElement const value = buildValue(it.value());
        QDomElement member = m_document.createElement(NXml::member);
        member.appendChild(textElement(NXml::name, it.key()));
        member.appendChild(value);
        a_node.appendChild(member);
    }
}

} // namespace NXml
