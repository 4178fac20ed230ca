/*
 * Turns a QVariant into a tree node that holds the value as text, and back again. The tag is
 * picked from the value's type, and reading branches on that tag alone, so both directions must
 * agree on each tag and its text form. Integer types share one tag and floating types another, so
 * a value may come back in a different type.
 */
#include <weftline/serialize/variant.h>

#include "valuetags.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>

namespace NSerialize {

namespace {

QLatin1String const kTrueText("y");
int const kDoublePrecision = 6;
// Qt 5's Qt::ISODate would add a zone suffix to date-times that are not
// local; the saved form is always local time without one.
QString const kDateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

CNodePtr valueNode(QLatin1String a_tag, QString const& a_text)
{
    return std::make_shared<CNode>(QString(a_tag), a_text);
}

// The whole number, in the narrowest of int, 64-bit and unsigned 64-bit
// that holds it, so that values of the 32-bit range read back as before.
QVariant integerFromText(QString const& a_text)
{
    // Each parse fails on overflow, so the first type that fits wins: "42" gives an int,
    // "3000000000" a qlonglong and "18446744073709551615" a qulonglong. Text that fits none, such
    // as "abc", gives the int 0.
    bool ok = false;
    int const asInt = a_text.toInt(&ok);
    if (ok)
        return asInt;
    qlonglong const asLong = a_text.toLongLong(&ok);
    if (ok)
        return asLong;
    qulonglong const asUnsigned = a_text.toULongLong(&ok);
    if (ok)
        return asUnsigned;
    return 0;
}

} // namespace

CNodePtr fromVariant(QVariant const& a_value)
{
    switch (a_value.userType()) {
    case QMetaType::Bool:
        // False becomes an empty text; on reading, any text but "y" gives false.
        return valueNode(kBoolTag, a_value.toBool() ? QString(kTrueText) : QStringLiteral(""));
    case QMetaType::Int:
        return valueNode(kIntTag, QString::number(a_value.toInt()));
    case QMetaType::UInt:
        return valueNode(kIntTag, QString::number(a_value.toUInt()));
    case QMetaType::LongLong:
        return valueNode(kIntTag, QString::number(a_value.toLongLong()));
    case QMetaType::ULongLong:
        return valueNode(kIntTag, QString::number(a_value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        // Six significant digits are kept: 1234567.0 is saved as 1.23457e+06 and reads back as
        // 1234570.
        return valueNode(kDoubleTag, QString::number(a_value.toDouble(), 'g', kDoublePrecision));
    case QMetaType::QString:
        return valueNode(kStringTag, a_value.toString());
    case QMetaType::QByteArray:
        return valueNode(kBytesTag, QString::fromLatin1(a_value.toByteArray().toHex()));
    case QMetaType::QDateTime:
        // Milliseconds are dropped, and the text, having no zone, is read back as local time.
        return valueNode(kDateTag, a_value.toDateTime().toLocalTime().toString(kDateFormat));
    default:
        // A type without a tag gives a null node, which toVariant() turns into an invalid
        // QVariant.
        return CNodePtr();
    }
}

QVariant toVariant(CNodePtr const& a_node)
{
    if (!a_node)
        return QVariant();
    QString const tag = a_node->tag();
    QString const text = a_node->text();
    if (tag == kBoolTag)
        return QVariant(text == kTrueText);
    if (tag == kIntTag)
        return integerFromText(text);
    if (tag == kDoubleTag)
        return QVariant(text.toDouble());
    if (tag == kStringTag)
        return QVariant(text);
    if (tag == kDateTag)
        return QVariant(QDateTime::fromString(text, Qt::ISODate));
    if (tag == kBytesTag)
        return QVariant(QByteArray::fromHex(text.toLatin1()));
    return QVariant();
}

QList<QVariant> toVariantList(CNodePtr const& a_node)
{
    QList<QVariant> values;
    if (!a_node)
        return values;
    for (CNodePtr const& child : *a_node) {
        // Children that give a null value are left out, so an index in the list need not match the
        // child's position.
        QVariant value = toVariant(child);
        if (!value.isNull())
            values.append(value);
    }
    return values;
}

} // namespace NSerialize
