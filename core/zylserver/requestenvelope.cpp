#include "requestenvelope.h"

#include <weftline/json/writer.h>

#include <QDomDocument>
#include <QDomElement>
#include <QVariantMap>

namespace NZylServer {

namespace tagsDictionary {
QString const request = QStringLiteral("request");
QString const rpc = QStringLiteral("rpc");
} // namespace tagsDictionary

namespace {

QString escapeTextGreaterThan(QString const& a_text)
{
    QString result;
    result.reserve(a_text.size());
    int openTags = 0;
    for (QChar const character : a_text) {
        if (character == QLatin1Char('<')) {
            ++openTags;
            result.append(character);
        } else if (character == QLatin1Char('>') && openTags == 0) {
            result.append(QLatin1String("&gt;"));
        } else if (character == QLatin1Char('>')) {
            --openTags;
            result.append(character);
        } else {
            result.append(character);
        }
    }
    return result;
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
    QDomDocument document;
    QDomElement request = document.createElement(tagsDictionary::request);
    document.appendChild(request);
    QDomElement rpc = document.createElement(tagsDictionary::rpc);
    rpc.setAttribute(QStringLiteral("xmlns"), QStringLiteral("api:zyl:json:rpc"));
    rpc.appendChild(document.createTextNode(a_json));
    request.appendChild(rpc);
    document.documentElement().setAttribute(QStringLiteral("id"), a_id);

    QString text = document.toString(1);
    text.remove(QChar(0));
    return escapeTextGreaterThan(text);
}

} // namespace NZylServer
