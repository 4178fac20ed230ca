#include "requestenvelope.h"

#include <weftline/json/writer.h>
#include <zyl/textconvertor/utf8_check.h>

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace NZylServer {

namespace tagsDictionary {
QString const request = QStringLiteral("request");
QString const rpc = QStringLiteral("rpc");
} // namespace tagsDictionary

namespace {

// The reference a byte of the text is written as: null for a byte kept as
// it is, empty for a NUL, which is dropped; a carriage return is kept as a
// reference, which a reader does not fold into a line feed. The bytes of a
// UTF-8 sequence are never ASCII, so this escapes characters.
char const* referenceOf(char a_byte, bool a_attribute)
{
    switch (a_byte) {
    case 0:
        return "";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '\r':
        return "&#xd;";
    case '"':
        return a_attribute ? "&quot;" : nullptr;
    default:
        return nullptr;
    }
}

// The text as XML character data, in one pass that copies the runs between
// references whole: a contact list's upload carries tens of megabytes.
void appendEscaped(QByteArray& a_out, char const* a_text, int a_size, bool a_attribute)
{
    int run = 0;
    for (int at = 0; at < a_size; ++at) {
        // Past ">" no byte is escaped: letters and every byte of UTF-8's
        // sequences, most of a text.
        if (uchar(a_text[at]) > '>')
            continue;
        char const* const reference = referenceOf(a_text[at], a_attribute);
        if (!reference)
            continue;
        a_out.append(a_text + run, at - run);
        a_out.append(reference);
        run = at + 1;
    }
    a_out.append(a_text + run, a_size - run);
}

// About 10 ms of encoding on a loaded machine.
int const kLargeRequestText = 64 * 1024;

// UTF-8 as it stands in a JSON string in character data.
void appendEscapedText(QByteArray& a_out, QByteArray const& a_utf8)
{
    json::CWriter::writeEscaped(a_utf8.constData(), std::size_t(a_utf8.size()),
        [&a_out](char const* a_bytes, std::size_t a_count) { appendEscaped(a_out, a_bytes, int(a_count), false); });
}

// The characters of text in a_value, counted until a_limit is passed.
int textSize(QVariant const& a_value, int a_limit)
{
    if (a_value.userType() == qMetaTypeId<json::CTextSource>())
        return a_limit + 1;
    switch (a_value.userType()) {
    case QMetaType::QString:
        return a_value.toString().size();
    case QMetaType::QByteArray:
        return a_value.toByteArray().size();
    case QMetaType::QVariantMap: {
        int size = 0;
        QVariantMap const map = a_value.toMap();
        for (auto it = map.cbegin(); it != map.cend() && size <= a_limit; ++it)
            size += it.key().size() + textSize(it.value(), a_limit - size);
        return size;
    }
    case QMetaType::QVariantList: {
        int size = 0;
        QVariantList const list = a_value.toList();
        for (auto it = list.cbegin(); it != list.cend() && size <= a_limit; ++it)
            size += textSize(*it, a_limit - size);
        return size;
    }
    default:
        return 0;
    }
}

QVariantMap methodCall(QString const& a_method, QVariant const& a_params)
{
    QVariantMap call;
    call.insert(QStringLiteral("method"), a_method);
    call.insert(QStringLiteral("params"), a_params);
    QVariantMap outer;
    outer.insert(QStringLiteral("methodCall"), call);
    return outer;
}

using JsonWriting = std::function<void(json::CWriter::Sink const&, json::CWriter::TextTaker const&)>;

// The stanza around the JSON text that a_writeJson hands to its sink,
// escaped as it comes; the text sources it offers are read as the stanza
// is taken: a contact list's upload is never held as text.
CStanza stanza(QString const& a_id, JsonWriting const& a_writeJson)
{
    using namespace tagsDictionary;
    CStanza stanza;
    QByteArray bytes = ('<' + request + QLatin1String(" id=\"")).toUtf8();
    QByteArray const id = a_id.toUtf8();
    appendEscaped(bytes, id.constData(), id.size(), true);
    bytes += (QLatin1String("\">\n <") + rpc + QLatin1String(" xmlns=\"api:zyl:json:rpc\">")).toUtf8();
    a_writeJson(
        [&bytes](char const* a_bytes, std::size_t a_size) { appendEscaped(bytes, a_bytes, int(a_size), false); },
        [&stanza, &bytes](json::CTextSource const& a_text) {
            stanza.append(std::exchange(bytes, QByteArray()));
            stanza.appendText(a_text);
            return true;
        });
    bytes += (QLatin1String("</") + rpc + QLatin1String(">\n</") + request + QLatin1String(">\n")).toUtf8();
    stanza.append(bytes);
    return stanza;
}

} // namespace

CStanza::CStanza(QByteArray const& a_bytes)
{
    append(a_bytes);
}

void CStanza::append(QByteArray const& a_bytes)
{
    if (!a_bytes.isEmpty())
        m_parts.append(Part { a_bytes, json::CTextSource(), false, json::CTextSource::Reader() });
}

void CStanza::appendText(json::CTextSource const& a_text)
{
    m_parts.append(Part { QByteArray(), a_text, true, json::CTextSource::Reader() });
}

bool CStanza::isStreamed() const
{
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [](Part const& a_part) { return a_part.isText; });
}

QByteArray CStanza::take(int a_size)
{
    QByteArray out;
    while (!m_parts.isEmpty() && out.size() < a_size) {
        Part& first = m_parts.first();
        QByteArray piece;
        bool done = false;
        if (first.isText) {
            piece = takeText(first);
            done = piece.isEmpty();
        } else {
            int const room = a_size - out.size();
            if (m_at == 0 && first.bytes.size() <= room) {
                piece = first.bytes;
            } else {
                piece = first.bytes.mid(m_at, std::min(room, first.bytes.size() - m_at));
            }
            m_at += piece.size();
            done = m_at == first.bytes.size();
        }
        if (done) {
            m_parts.removeFirst();
            m_at = 0;
        }
        if (out.isEmpty())
            out = piece;
        else
            out += piece;
    }
    return out;
}

QByteArray CStanza::takeText(Part& a_part)
{
    if (!a_part.reader)
        a_part.reader = a_part.text.open();
    QByteArray escaped;
    QByteArray const utf8 = a_part.reader();
    if (!utf8.isNull()) {
        escaped.reserve(utf8.size() + utf8.size() / 4);
        appendEscapedText(escaped, utf8);
    }
    return escaped;
}

QByteArray CStanza::rest()
{
    return take(std::numeric_limits<int>::max());
}

CStanza CStanza::fromStart() const
{
    CStanza copy;
    for (Part const& part : m_parts)
        copy.m_parts.append(Part { part.bytes, part.text, part.isText, json::CTextSource::Reader() });
    return copy;
}

// Each piece checked ends on a character's boundary and no stanza holds a
// NUL, so that the pieces' checks add up to the whole's.
bool CStanza::isCorrect() const
{
    for (Part const& part : m_parts) {
        if (!part.isText) {
            if (!isUtf8Correct(part.bytes))
                return false;
            continue;
        }
        json::CTextSource::Reader const read = part.text.open();
        for (QByteArray utf8 = read(); !utf8.isNull(); utf8 = read()) {
            QByteArray escaped;
            appendEscapedText(escaped, utf8);
            if (!isUtf8Correct(escaped))
                return false;
        }
    }
    return true;
}

std::string jsonRequest(QString const& a_method, QVariant const& a_params)
{
    return json::CWriter().writeUtf8(methodCall(a_method, a_params));
}

QByteArray buildRequest(QString const& a_id, std::string const& a_json)
{
    return stanza(a_id, [&a_json](json::CWriter::Sink const& a_sink, json::CWriter::TextTaker const&) {
        a_sink(a_json.data(), a_json.size());
    }).rest();
}

CStanza encodeStanza(QString const& a_id, QString const& a_method, QVariant const& a_params)
{
    QVariantMap const call = methodCall(a_method, a_params);
    CStanza const bytes
        = stanza(a_id, [&call](json::CWriter::Sink const& a_sink, json::CWriter::TextTaker const& a_takeText) {
              json::CWriter().writeUtf8(call, a_sink, a_takeText);
          });
    if (!bytes.isCorrect())
        throw new std::logic_error("incorrect string");
    return bytes;
}

QByteArray encodeRequest(QString const& a_id, QString const& a_method, QVariant const& a_params)
{
    return encodeStanza(a_id, a_method, a_params).rest();
}

bool isLargeRequest(QVariant const& a_params)
{
    return textSize(a_params, kLargeRequestText) > kLargeRequestText;
}

} // namespace NZylServer
