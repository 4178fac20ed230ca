#include <weftline/json/reader.h>

#include <weftline/json/depth.h>

#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace json {

namespace {

[[noreturn]] void throwParseError(int a_byte, char const* a_what)
{
    throw new std::logic_error("parse error at byte " + std::to_string(a_byte + 1) + ": " + a_what);
}

// The parser takes a 0 byte for the end of the text, and the tree it gives
// is converted recursively, so both are refused before it runs. A 0 byte is
// never valid JSON: outside a string it is no token, inside one it is an
// unescaped control character.
void checkBytesAndNesting(QByteArray const& a_utf8)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (int i = 0; i < a_utf8.size(); ++i) {
        char const c = a_utf8.at(i);
        if (c == '\0')
            throwParseError(i, "0 byte in the text");
        if (escaped)
            escaped = false;
        else if (inString && c == '\\')
            escaped = true;
        else if (c == '"')
            inString = !inString;
        else if (inString)
            continue;
        else if ((c == '[' || c == '{') && ++depth > kMaxDepth)
            throwParseError(i, "nesting deeper than the limit");
        else if (c == ']' || c == '}')
            --depth;
    }
}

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
    nlohmann::json parsed;
    {
        // Gone before the tree is converted: a text may be tens of megabytes.
        QByteArray const utf8 = a_text.toUtf8();
        checkBytesAndNesting(utf8);
        try {
            parsed = nlohmann::json::parse(utf8.constData(), utf8.constData() + utf8.size());
        } catch (nlohmann::json::exception const& error) {
            throw new std::logic_error(error.what());
        }
    }
    return toVariant(parsed);
}

} // namespace json
