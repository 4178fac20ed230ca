#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace json {

class CTextSource;

// A QVariant tree to compact JSON text. A byte array is a text as UTF-8,
// written as the string it encodes, so that a large text need not be held
// as UTF-16 to be sent; a text source (CTextSource) is written as the
// string of its text, a null one as null like a null byte array. Null variants and types without a JSON form
// (string lists, dates, ...) are written as null;
// integers are written whole, 64-bit and unsigned ones included; map
// members in the map's own (ascending) key order. A value with arrays and
// objects nested deeper than kMaxDepth throws a new std::logic_error by
// pointer, as the reader does; the catcher owns it.
class CWriter
{
public:
    QString write(QVariant const& a_value);
    // The same text as UTF-8: a large value's text is not copied into
    // UTF-16 and back.
    std::string writeUtf8(QVariant const& a_value);
    // The same UTF-8 handed to the sink in pieces as it is made: a string
    // of tens of megabytes is never held whole a second time. A refused
    // value throws when its place comes, after the pieces before it.
    using Sink = std::function<void(char const* a_bytes, std::size_t a_size)>;
    void writeUtf8(QVariant const& a_value, Sink const& a_sink);
    // The same, each text source offered to a_takeText once the sink has
    // its opening quote: when taken, the sink gets the closing quote next,
    // and the taker writes the text's escaped bytes (writeEscaped) itself,
    // as late as it likes.
    using TextTaker = std::function<bool(CTextSource const& a_text)>;
    void writeUtf8(QVariant const& a_value, Sink const& a_sink, TextTaker const& a_takeText);
    // The bytes of UTF-8 text as they stand between a JSON string's quotes;
    // each piece of a text gives its piece of the whole.
    static void writeEscaped(char const* a_utf8, std::size_t a_size, Sink const& a_sink);

    nlohmann::ordered_json buildJson(QVariant const& a_value);
    nlohmann::ordered_json buildJsonMap(QMap<QString, QVariant> const& a_map);
    nlohmann::ordered_json buildJsonArray(QList<QVariant> const& a_list);
};

} // namespace json
