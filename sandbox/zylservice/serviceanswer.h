#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <string>

namespace NSandbox {

// How the stand-in answers one method: a result, a fault, nothing, or any
// text in place of the JSON; under the request's id, another, or none; once
// or twice.
struct ServiceAnswer
{
    enum class Kind
    {
        Result,
        Fault,
        Silence,
        Text
    };
    enum class Id
    {
        Request,
        Unknown,
        None
    };

    static ServiceAnswer result(nlohmann::json a_params);
    static ServiceAnswer fault(int a_code, std::string a_message);
    static ServiceAnswer silence();
    static ServiceAnswer text(QByteArray a_text);

    Kind kind = Kind::Result;
    nlohmann::json params;
    int faultCode = 0;
    std::string faultMessage;
    QByteArray raw;
    Id id = Id::Request;
    bool twice = false;
};

// Text as XML character data: & < > " escaped.
QByteArray xmlEscaped(QByteArray const& a_text);

// The response stanza for a request id, its JSON inside an rpc child when
// a_inRpc; empty for silence.
QByteArray responseStanza(ServiceAnswer const& a_answer, QString const& a_requestId, bool a_inRpc);

} // namespace NSandbox
