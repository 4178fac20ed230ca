#include "requestenvelope.h"

#include <weftline/json/writer.h>
#include <zyl/textconvertor/utf8_check.h>

#include <QVariantList>
#include <QVariantMap>

#include <stdexcept>

namespace NZylServer {

namespace tagsDictionary {
QString const request = QStringLiteral("request");
QString const rpc = QStringLiteral("rpc");
} // namespace tagsDictionary

namespace {

// The text as XML character data, in one pass: a contact list's upload
// carries a megabyte of markup. NUL characters are dropped; a carriage
// return is kept as a reference, which a reader does not fold into a line
// feed.
void appendEscaped(QString& a_out, QString const& a_text, bool a_attribute)
{
    for (QChar const character : a_text) {
        switch (character.unicode()) {
        case 0:
            break;
        case '<':
            a_out += QLatin1String("&lt;");
            break;
        case '>':
            a_out += QLatin1String("&gt;");
            break;
        case '&':
            a_out += QLatin1String("&amp;");
            break;
        case '\r':
            a_out += QLatin1String("&#xd;");
            break;
        case '"':
            a_out += a_attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        default:
            a_out += character;
        }
    }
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

} // namespace

QString jsonRequest(QString const& a_method, QVariant const& a_params)
{
    QVariantMap call;
    call.insert(QStringLiteral("method"), a_method);
    call.insert(QStringLiteral("params"), a_params);
    QVariantMap outer;
    outer.insert(QStringLiteral("methodCall"), call);
    return json::CWriter().write(outer);
}

QString buildRequest(QString const& a_id, QString const& a_json)
{
    using namespace tagsDictionary;
    QString text;
    text.reserve(a_json.size() + a_json.size() / 8 + 80);
    text += QLatin1Char('<') + request + QLatin1String(" id=\"");
    appendEscaped(text, a_id, true);
    text += QLatin1String("\">\n <") + rpc + QLatin1String(" xmlns=\"api:zyl:json:rpc\">");
    appendEscaped(text, a_json, false);
    text += QLatin1String("</") + rpc + QLatin1String(">\n</") + request + QLatin1String(">\n");
    return text;
}

QByteArray encodeRequest(QString const& a_id, QString const& a_method, QVariant const& a_params)
{
    QString const text = buildRequest(a_id, jsonRequest(a_method, a_params));
    if (!isStringCorrect(text))
        throw new std::logic_error("incorrect string");
    return text.toUtf8();
}

bool isLargeRequest(QVariant const& a_params)
{
    return textSize(a_params, kLargeRequestText) > kLargeRequestText;
}

} // namespace NZylServer
