/*
 * Turns a QVariant tree into JSON in two ways: build() makes an nlohmann tree for callers that
 * want one, while stream() sends the text piece by piece to a sink, so a long string is never
 * encoded in one block. stream() writes containers and strings itself and hands what is left to
 * build() and dumped(). Both ways recurse with a depth counted from 0 and stop at the same limit.
 * The CWriter functions are thin entries to these two, and the variants that return text collect
 * what the sink receives.
 */
#include <weftline/json/writer.h>

#include <weftline/json/depth.h>
#include <weftline/json/textsource.h>

#include <QByteArray>
#include <QChar>
#include <QMetaType>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace json {

namespace {

std::string toUtf8(QString const& a_text)
{
    QByteArray const utf8 = a_text.toUtf8();
    // The size is passed along, so a U+0000 inside the text does not cut the string short.
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

nlohmann::ordered_json build(QVariant const& a_value, int a_depth);

// a_depth counts the arrays and objects around the one being built.
void enter(int a_depth)
{
    // The outermost container enters with 0, so exactly kMaxDepth nested containers pass and the
    // next one throws; the reader draws the line at the same count. The exception is thrown as a
    // pointer, so a handler for a reference does not match it.
    if (a_depth >= kMaxDepth)
        throw new std::logic_error("value nested deeper than the limit");
}

nlohmann::ordered_json buildMap(QMap<QString, QVariant> const& a_map, int a_depth)
{
    enter(a_depth);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // QMap walks its keys in ascending order and ordered_json keeps the order of insertion, so
    // members come out in the order stream() writes them.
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
    // A null QString counts as null here and becomes JSON null, while an empty but non-null one
    // becomes "".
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
        // A QChar is written as the number of its code unit, not as a string: 'A' gives 65.
        return a_value.toChar().unicode();
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no form for NaN or infinity; the dump writes them as null.
        return a_value.toDouble();
    case QMetaType::QVariantMap:
        return buildMap(a_value.toMap(), a_depth);
    case QMetaType::QVariantList:
        return buildArray(a_value.toList(), a_depth);
    case QMetaType::QString:
        return toUtf8(a_value.toString());
    case QMetaType::QByteArray: {
        // The bytes are taken as UTF-8 already and are not converted.
        QByteArray const utf8 = a_value.toByteArray();
        return std::string(utf8.constData(), std::size_t(utf8.size()));
    }
    default:
        // The id of a registered type is known only at run time, so it cannot be a case label. A
        // null source ends as JSON null, like a type that has no case above.
        if (a_value.userType() == qMetaTypeId<CTextSource>() && !a_value.value<CTextSource>().isNull()) {
            QByteArray const utf8 = a_value.value<CTextSource>().whole();
            return std::string(utf8.constData(), std::size_t(utf8.size()));
        }
        return nullptr;
    }
}

// Non-ASCII characters are written as they are, not escaped; the text is
// Unicode either way.
std::string dumped(nlohmann::ordered_json const& a_value)
{
    // With -1 the dump has no line breaks or indentation. The replace handler turns invalid UTF-8
    // into U+FFFD where the default one would throw.
    return a_value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// How a JSON string writes a byte of UTF-8: null for one kept as it is.
// The bytes of a multi-byte sequence are never below 0x80.
char const* escapeOf(unsigned char a_byte, char (&a_code)[7])
{
    switch (a_byte) {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        if (a_byte > 0x1F)
            return nullptr;
        std::snprintf(a_code, sizeof a_code, "\\u%04x", unsigned(a_byte));
        return a_code;
    }
}

void streamEscaped(QByteArray const& a_utf8, CWriter::Sink const& a_sink)
{
    CWriter::writeEscaped(a_utf8.constData(), std::size_t(a_utf8.size()), a_sink);
}

// The source's parts escaped one by one, unless a_takeText takes it.
void streamSource(CTextSource const& a_source, CWriter::Sink const& a_sink, CWriter::TextTaker const& a_takeText)
{
    a_sink("\"", 1);
    // A taker that answers true stands in for everything between the quotes, and the source is not
    // opened. Without a taker, or when it answers false, the parts are read here.
    if (!a_takeText || !a_takeText(a_source)) {
        CTextSource::Reader const read = a_source.open();
        // Escaping looks at single bytes, so a part may end in the middle of a multi-byte sequence
        // and the joined output is still the same.
        for (QByteArray part = read(); !part.isNull(); part = read())
            streamEscaped(part, a_sink);
    }
    a_sink("\"", 1);
}

// A string in pieces of at most about kStringPiece characters, none ending
// inside a surrogate pair, so that each encodes as its part of the whole.
constexpr int kStringPiece = 32 * 1024;

void streamString(QString const& a_text, CWriter::Sink const& a_sink)
{
    a_sink("\"", 1);
    for (int at = 0; at < a_text.size();) {
        int size = std::min(kStringPiece, a_text.size() - at);
        // Half a surrogate pair cannot be encoded alone, so a piece that would end on a high
        // surrogate takes one unit more: 32769 instead of 32768. The first test keeps the last
        // piece from growing past the end of the text.
        if (at + size < a_text.size() && a_text.at(at + size - 1).isHighSurrogate())
            ++size;
        streamEscaped(a_text.midRef(at, size).toUtf8(), a_sink);
        at += size;
    }
    a_sink("\"", 1);
}

// The text of build(a_value)'s dump, its strings streamed and the other
// scalars dumped one by one.
void stream(QVariant const& a_value, int a_depth, CWriter::Sink const& a_sink, CWriter::TextTaker const& a_takeText)
{
    // Nulls skip the switch, since a null QString still has the type QString and would be written
    // as "" there.
    if (!a_value.isNull()) {
        switch (a_value.userType()) {
        case QMetaType::QVariantMap: {
            enter(a_depth);
            QVariantMap const map = a_value.toMap();
            a_sink("{", 1);
            for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
                if (entry != map.constBegin())
                    a_sink(",", 1);
                streamString(entry.key(), a_sink);
                a_sink(":", 1);
                stream(entry.value(), a_depth + 1, a_sink, a_takeText);
            }
            a_sink("}", 1);
            return;
        }
        case QMetaType::QVariantList: {
            enter(a_depth);
            QVariantList const list = a_value.toList();
            a_sink("[", 1);
            for (int index = 0; index < list.size(); ++index) {
                if (index > 0)
                    a_sink(",", 1);
                stream(list[index], a_depth + 1, a_sink, a_takeText);
            }
            a_sink("]", 1);
            return;
        }
        case QMetaType::QString:
            streamString(a_value.toString(), a_sink);
            return;
        case QMetaType::QByteArray:
            a_sink("\"", 1);
            streamEscaped(a_value.toByteArray(), a_sink);
            a_sink("\"", 1);
            return;
        default:
            if (a_value.userType() == qMetaTypeId<CTextSource>() && !a_value.value<CTextSource>().isNull()) {
                streamSource(a_value.value<CTextSource>(), a_sink, a_takeText);
                return;
            }
            break;
        }
    }
    // Strings and containers with a value have returned above, so the tree built here is a single
    // scalar or null.
    std::string const scalar = dumped(build(a_value, a_depth));
    a_sink(scalar.data(), scalar.size());
}

} // namespace

QString CWriter::write(QVariant const& a_value)
{
    std::string const text = writeUtf8(a_value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

std::string CWriter::writeUtf8(QVariant const& a_value)
{
    std::string text;
    writeUtf8(a_value, [&text](char const* a_bytes, std::size_t a_size) { text.append(a_bytes, a_size); });
    return text;
}

void CWriter::writeUtf8(QVariant const& a_value, Sink const& a_sink)
{
    // The empty taker makes streamSource() read each text source itself.
    stream(a_value, 0, a_sink, TextTaker());
}

void CWriter::writeUtf8(QVariant const& a_value, Sink const& a_sink, TextTaker const& a_takeText)
{
    stream(a_value, 0, a_sink, a_takeText);
}

void CWriter::writeEscaped(char const* a_utf8, std::size_t a_size, Sink const& a_sink)
{
    char code[7];
    std::size_t run = 0;
    // run is the first byte not yet sent. For a, line feed, b the sink gets the run "a", the two
    // characters of the escape, and after the loop the rest, "b".
    for (std::size_t at = 0; at < a_size; ++at) {
        uchar const byte = uchar(a_utf8[at]);
        // This quick test must let through each byte that escapeOf() has an escape for; one added
        // only there would never be reached.
        if (byte > 0x1F && byte != '"' && byte != '\\')
            continue;
        char const* const escape = escapeOf(byte, code);
        if (!escape)
            continue;
        // The run is empty when the text starts with an escaped byte or two of them adjoin, so a
        // sink must accept a size of 0.
        a_sink(a_utf8 + run, at - run);
        a_sink(escape, std::strlen(escape));
        run = at + 1;
    }
    a_sink(a_utf8 + run, a_size - run);
}

nlohmann::ordered_json CWriter::buildJson(QVariant const& a_value)
{
    // Unlike the streamed output, the tree holds each text source in full.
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
