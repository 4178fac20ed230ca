#include "requestenvelope.h"

#include <weftline/json/writer.h>
#include <zyl/textconvertor/utf8_check.h>

#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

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

// The characters of text in a_value, counted until a_limit is passed.
int textSize(QVariant const& a_value, int a_limit)
{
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

// The stanza around the JSON text that a_writeJson hands to its sink, escaped
// as it comes: a contact list's upload is never held as text besides it.
QByteArray stanza(QString const& a_id, std::function<void(json::CWriter::Sink const&)> const& a_writeJson)
{
    using namespace tagsDictionary;
    QByteArray bytes = ('<' + request + QLatin1String(" id=\"")).toUtf8();
    QByteArray const id = a_id.toUtf8();
    appendEscaped(bytes, id.constData(), id.size(), true);
    bytes += (QLatin1String("\">\n <") + rpc + QLatin1String(" xmlns=\"api:zyl:json:rpc\">")).toUtf8();
    a_writeJson(
        [&bytes](char const* a_bytes, std::size_t a_size) { appendEscaped(bytes, a_bytes, int(a_size), false); });
    bytes += (QLatin1String("</") + rpc + QLatin1String(">\n</") + request + QLatin1String(">\n")).toUtf8();
    return bytes;
}

} // namespace

std::string jsonRequest(QString const& a_method, QVariant const& a_params)
{
    return json::CWriter().writeUtf8(methodCall(a_method, a_params));
}

QByteArray buildRequest(QString const& a_id, std::string const& a_json)
{
    return stanza(a_id, [&a_json](json::CWriter::Sink const& a_sink) { a_sink(a_json.data(), a_json.size()); });
}

QByteArray encodeRequest(QString const& a_id, QString const& a_method, QVariant const& a_params)
{
    QVariantMap const call = methodCall(a_method, a_params);
    QByteArray const bytes
        = stanza(a_id, [&call](json::CWriter::Sink const& a_sink) { json::CWriter().writeUtf8(call, a_sink); });
    if (!isUtf8Correct(bytes))
        throw new std::logic_error("incorrect string");
    return bytes;
}

bool isLargeRequest(QVariant const& a_params)
{
    return textSize(a_params, kLargeRequestText) > kLargeRequestText;
}

} // namespace NZylServer
