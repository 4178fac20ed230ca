#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <string>

namespace NZylServer {

namespace tagsDictionary {
extern QString const request;
extern QString const rpc;
} // namespace tagsDictionary

// The JSON-RPC call, compact, as UTF-8: {"methodCall":{"method":…,
// "params":…}}. Throws a new std::logic_error by pointer for parameters
// nested too deep.
std::string jsonRequest(QString const& a_method, QVariant const& a_params);

// The request stanza around a call's JSON text, as UTF-8, three lines each
// ended by a line feed: <request id="…">, one blank and <rpc
// xmlns="api:zyl:json:rpc"> with the text, </request>. NUL characters are
// dropped; "<", ">", "&" and a carriage return in the text are written as
// references.
QByteArray buildRequest(QString const& a_id, std::string const& a_json);

// The stanza of one call as UTF-8, the bytes the socket carries. Throws a
// new std::logic_error by pointer for parameters nested too deep and for
// text no stanza may carry ("incorrect string"). Safe on any thread.
QByteArray encodeRequest(QString const& a_id, QString const& a_method, QVariant const& a_params);

// Whether the parameters carry more text than encoding them takes in a
// small part of a turn of the GUI thread (a contact list's upload does).
bool isLargeRequest(QVariant const& a_params);

} // namespace NZylServer
