/*
 * Turns an answer into the XML stanza that goes back to the client. One of the factories sets the
 * kind and the fields that belong to it; id and twice keep their defaults unless the caller
 * changes them. responseStanza() then writes the body, escapes it, wraps it and adds the id.
 */
#include "serviceanswer.h"

#include <utility>

namespace NSandbox {

ServiceAnswer ServiceAnswer::result(nlohmann::json a_params)
{
    ServiceAnswer answer;
    answer.params = std::move(a_params);
    return answer;
}

ServiceAnswer ServiceAnswer::fault(int a_code, std::string a_message)
{
    ServiceAnswer answer;
    answer.kind = Kind::Fault;
    answer.faultCode = a_code;
    answer.faultMessage = std::move(a_message);
    return answer;
}

ServiceAnswer ServiceAnswer::silence()
{
    ServiceAnswer answer;
    answer.kind = Kind::Silence;
    return answer;
}

ServiceAnswer ServiceAnswer::text(QByteArray a_text)
{
    ServiceAnswer answer;
    answer.kind = Kind::Text;
    answer.raw = std::move(a_text);
    return answer;
}

QByteArray xmlEscaped(QByteArray const& a_text)
{
    QByteArray result;
    result.reserve(a_text.size());
    // Going byte by byte is enough for UTF-8, whose multi-byte sequences hold no ASCII bytes.
    // Input already escaped is escaped again: "&lt;" becomes "&amp;lt;".
    for (char const character : a_text) {
        switch (character) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += character;
        }
    }
    return result;
}

namespace {

QByteArray body(ServiceAnswer const& a_answer)
{
    nlohmann::json envelope;
    switch (a_answer.kind) {
    case ServiceAnswer::Kind::Result:
        envelope["methodResponse"]["params"] = a_answer.params;
        break;
    case ServiceAnswer::Kind::Fault:
        envelope["fault"]["fault_code"] = a_answer.faultCode;
        envelope["fault"]["fault_message"] = a_answer.faultMessage;
        break;
    case ServiceAnswer::Kind::Text:
        // Returned as given, without a check that it is JSON; the caller still escapes it.
        return a_answer.raw;
    case ServiceAnswer::Kind::Silence:
        return QByteArray();
    }
    // dump() throws if a string in the envelope is not valid UTF-8.
    return QByteArray::fromStdString(envelope.dump());
}

} // namespace

QByteArray responseStanza(ServiceAnswer const& a_answer, QString const& a_requestId, bool a_inRpc)
{
    if (a_answer.kind == ServiceAnswer::Kind::Silence)
        return QByteArray();
    // Escaped before the rpc element is put round it, as otherwise the element's own tags would be
    // escaped too.
    QByteArray inner = xmlEscaped(body(a_answer));
    if (a_inRpc)
        inner = "<rpc xmlns=\"api:zyl:json:rpc\">" + inner + "</rpc>";
    QByteArray id;
    // For Id::None neither branch applies, and the stanza has no id attribute at all.
    if (a_answer.id == ServiceAnswer::Id::Request)
        id = " id=\"" + xmlEscaped(a_requestId.toUtf8()) + "\"";
    else if (a_answer.id == ServiceAnswer::Id::Unknown)
        id = " id=\"no_such_request\"";
    QByteArray const stanza = "<response" + id + ">" + inner + "</response>\n";
    return a_answer.twice ? stanza + stanza : stanza;
}

} // namespace NSandbox
