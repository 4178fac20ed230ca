#include <weftline/json/writer.h>

#include <weftline/json/depth.h>

#include <QByteArray>
#include <QChar>
#include <QMetaType>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace json {

namespace {

std::string toUtf8(QString const& a_text)
{
    QByteArray const utf8 = a_text.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

nlohmann::ordered_json build(QVariant const& a_value, int a_depth);

// a_depth counts the arrays and objects around the one being built.
void enter(int a_depth)
{
    if (a_depth >= kMaxDepth)
        throw new std::logic_error("value nested deeper than the limit");
}

nlohmann::ordered_json buildMap(QMap<QString, QVariant> const& a_map, int a_depth)
{
    enter(a_depth);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (auto entry = a_map.constBegin(); entry != a_map.constEnd(); ++entry)
        object.emplace(toUtf8(entry.key()), build(entry.value(), a_depth + 1));
    return object;
}

nlohmann::ordered_json buildArray(QList<QVariant> const& a_list, int a_depth)
{
    enter(a_depth);
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (QVariant const& element : a_list)
        array.push_back(build(element, a_depth + 1));
    return array;
}

nlohmann::ordered_json build(QVariant const& a_value, int a_depth)
{
    if (a_value.isNull())
        return nullptr;
    switch (a_value.userType()) {
    case QMetaType::Bool:
        return a_value.toBool();
    case QMetaType::Int:
        return a_value.toInt();
    case QMetaType::UInt:
        return a_value.toUInt();
    case QMetaType::LongLong:
        return static_cast<std::int64_t>(a_value.toLongLong());
    case QMetaType::ULongLong:
        return static_cast<std::uint64_t>(a_value.toULongLong());
    case QMetaType::QChar:
        return a_value.toChar().unicode();
    case QMetaType::Double:
    case QMetaType::Float:
        return a_value.toDouble();
    case QMetaType::QVariantMap:
        return buildMap(a_value.toMap(), a_depth);
    case QMetaType::QVariantList:
        return buildArray(a_value.toList(), a_depth);
    case QMetaType::QString:
        return toUtf8(a_value.toString());
    default:
        return nullptr;
    }
}

} // namespace

QString CWriter::write(QVariant const& a_value)
{
    std::string const text = writeUtf8(a_value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

std::string CWriter::writeUtf8(QVariant const& a_value)
{
    // Non-ASCII characters are written as they are, not escaped; the text
    // is Unicode either way.
    return buildJson(a_value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json CWriter::buildJson(QVariant const& a_value)
{
    return build(a_value, 0);
}

nlohmann::ordered_json CWriter::buildJsonMap(QMap<QString, QVariant> const& a_map)
{
    return buildMap(a_map, 0);
}

nlohmann::ordered_json CWriter::buildJsonArray(QList<QVariant> const& a_list)
{
    return buildArray(a_list, 0);
}

} // namespace json
