#pragma once

#include <weftline/json/textsource.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <string>

namespace NZylServer {

namespace tagsDictionary {
extern QString const request;
extern QString const rpc;
} // namespace tagsDictionary

// The bytes of a stanza, made as they are sent: a text source of the call
// is read and escaped a part at a time, so that a contact list's upload is
// never held whole. Copies share their parts; only one copy is read.
class CStanza
{
public:
    CStanza() = default;
    explicit CStanza(QByteArray const& a_bytes);

    // Bytes that go out as they are.
    void append(QByteArray const& a_bytes);
    // A text that goes out as it stands in a JSON string in character data.
    void appendText(json::CTextSource const& a_text);

    bool atEnd() const { return m_parts.isEmpty(); }
    // Whether a text source is still to be read.
    bool isStreamed() const;
    // The next bytes: about a_size of them, a part of a text more at most,
    // ending on a character's boundary; bytes that go out as they are and
    // fit come whole, shared.
    QByteArray take(int a_size);
    // Every byte not yet taken.
    QByteArray rest();
    // A copy that reads from the first byte; for a stanza not yet taken.
    CStanza fromStart() const;
    // Whether the bytes are UTF-8 that a stanza may carry (isUtf8Correct),
    // read from the start a part at a time and kept nowhere.
    bool isCorrect() const;

private:
    struct Part
    {
        QByteArray bytes;
        json::CTextSource text;
        bool isText = false;
        // Opened at the first take.
        json::CTextSource::Reader reader;
    };

    // The next part of the text, escaped; empty at its end.
    static QByteArray takeText(Part& a_part);

    QList<Part> m_parts;
    int m_at = 0; // in the first part's bytes
};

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

// The stanza of one call as UTF-8, the bytes the socket carries; a text
// source among the parameters is read and escaped as the stanza is taken.
// Throws a new std::logic_error by pointer for parameters nested too deep
// and for text no stanza may carry ("incorrect string"), which reads a
// text source once through. Safe on any thread.
CStanza encodeStanza(QString const& a_id, QString const& a_method, QVariant const& a_params);
// Its bytes whole.
QByteArray encodeRequest(QString const& a_id, QString const& a_method, QVariant const& a_params);

// Whether the parameters carry more text than encoding them takes in a
// small part of a turn of the GUI thread (a contact list's upload does; a
// text source always counts as large).
bool isLargeRequest(QVariant const& a_params);

} // namespace NZylServer
