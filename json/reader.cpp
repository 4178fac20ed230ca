#include <weftline/json/reader.h>

#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace json {

namespace {

QString fromUtf8(std::string const& a_text)
{
    return QString::fromUtf8(a_text.data(), int(a_text.size()));
}

QVariant toVariant(nlohmann::json const& a_value)
{
    switch (a_value.type()) {
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (auto const& member : a_value.items())
            map.insert(fromUtf8(member.key()), toVariant(member.value()));
        return map;
    }
    case nlohmann::json::value_t::array: {
        QVariantList list;
        list.reserve(int(a_value.size()));
        for (auto const& element : a_value)
            list.append(toVariant(element));
        return list;
    }
    case nlohmann::json::value_t::string:
        return fromUtf8(a_value.get_ref<std::string const&>());
    case nlohmann::json::value_t::boolean:
        return a_value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return qlonglong(a_value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        std::uint64_t const value = a_value.get<std::uint64_t>();
        if (value <= std::uint64_t(std::numeric_limits<qlonglong>::max()))
            return qlonglong(value);
        return qulonglong(value);
    }
    case nlohmann::json::value_t::number_float:
        return a_value.get<double>();
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        break;
    }
    return QVariant();
}

} // namespace

QVariant CReader::read(QString const& a_text)
{
    QByteArray const utf8 = a_text.toUtf8();
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (nlohmann::json::exception const& error) {
        throw new std::logic_error(error.what());
    }
    return toVariant(parsed);
}

} // namespace json
