#pragma once

#include "serviceanswer.h"
#include "servicehistory.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

class QSslSocket;
class QTextDecoder;

namespace NSandbox {

// What the stand-in does with each connection, set by the test before the
// client connects.
struct ServiceOptions
{
    enum class OnAccept
    {
        Serve,
        // Closes the connection at once.
        Drop,
        // Keeps the connection and never answers its TLS handshake.
        NoHandshake,
        // Reads the client's header and never sends its own.
        NoHeader,
        // Sends bytes that are no XML in place of its header.
        Garbage
    };

    OnAccept onAccept = OnAccept::Serve;
    // The JSON of a response inside an rpc child, else directly in it.
    bool responseInRpc = true;
    int answerDelayMs = 0;
    // Every byte written on its own.
    bool splitOutput = false;
    // Sent in the header's chunk, right after it.
    QByteArray stanzaWithHeader;
    // By method; "zyl.test.ping" answers {"ping_result": ping + 1} unless
    // scripted, any other method without a script a fault.
    QHash<QString, ServiceAnswer> answers;

    enum class Ping
    {
        Correct,
        // The counter itself.
        Wrong,
        Fault,
        Silent,
        // Unanswered, while other bytes keep coming as from an answer of
        // many megabytes that the pings' answers wait behind.
        SilentWhileSending
    };
    Ping ping = Ping::Correct;

    // The world, shared by every connection: the cookies issued, by cookie,
    // with the contact each was issued for; each logs in once.
    QHash<QString, nlohmann::json> cookies;
    int nextClientId = 17;
    // Each an array of contacts {"login", "network"}; a cookie login binds
    // the stream to the identity of its contact, made when there is none.
    QList<nlohmann::json> identities;
    // A service that keeps a client's login through its reconnections: a
    // new stream starts logged in to the identity of the last cookie login.
    // Off: every stream logs in on its own.
    bool loginsOutliveStreams = false;
    int lastLoginIdentity = -1;
    // By name: the text and its version.
    QHash<QString, std::pair<std::string, int>> settings;
    // A fault: a setting's value is read back with this many spaces after
    // it, a service whose answer is larger than a client may read.
    int settingPadding = 0;
    // A service that ends the connection, as its side closes, right after
    // it has sent its answer to this method.
    QString closeAfterAnswering;
    nlohmann::json bots = nlohmann::json::array();
    int issuedCookies = 0;

    // What the bot of a contact's network does after "zyl.authorize.chatback".
    enum class Bot
    {
        // Writes the contact a fresh cookie.
        Answer,
        Silent,
        // Writes a cookie the service never issued.
        WrongCookie,
        // Writes the same cookie twice.
        Twice
    };
    Bot bot = Bot::Answer;
    // The logins whose bot keeps its answers until the test lets it go
    // (CZylService::releaseBot): a test orders the cookies by releasing them.
    QSet<QString> heldBots;
    // The contacts whose answers are kept, in the order of their chatbacks.
    QList<nlohmann::json> heldAnswers;
    // Hands a bot's IM to the contact: the bot, the contact, the text. The
    // bot stays silent without it.
    std::function<void(nlohmann::json const& a_bot, nlohmann::json const& a_contact, QString const& a_text)> deliver;
    // The contacts of every chatback, in order.
    QList<nlohmann::json> chatbacks;

    CServiceHistory history;
};

// A fresh single-use cookie for the contact: a_prefix and a number.
QString issueCookie(ServiceOptions& a_options, nlohmann::json const& a_contact, QString const& a_prefix);

// The bot of the contact's network writes the contact as the options say.
void writeFromBot(ServiceOptions& a_options, nlohmann::json const& a_contact);

struct RecordedRequest
{
    // From "<request" to "</request>".
    QByteArray raw;
    QString id;
    QString method;
    nlohmann::json params;
};

// One client of the stand-in: reads its stream header and request stanzas
// and answers them by the options.
class CServiceSession : public QObject
{
    Q_OBJECT
public:
    CServiceSession(QSslSocket* a_socket, ServiceOptions& a_options, QObject* a_parent);
    ~CServiceSession() override;

    // Every byte the client sent.
    QByteArray received() const { return m_received; }
    QList<RecordedRequest> requests() const { return m_requests; }
    bool isConnected() const;

    void send(QByteArray const& a_bytes);
    void sendStreamError() { send("<stream:error/>"); }
    void closeStream() { send("</stream:stream>"); }
    void drop();
    // A service too busy to read: while held, nothing more than a_buffer
    // bytes is taken from the connection, so that the client's bytes wait
    // in its own buffers.
    void holdReading(bool a_held, qint64 a_buffer = 4096);

signals:
    void requestReceived();

private:
    void onReadyRead();
    void readTokens();
    void onClientHeader();
    void onRequest(RecordedRequest a_request);
    ServiceAnswer answerFor(RecordedRequest const& a_request);
    ServiceAnswer ping(nlohmann::json const& a_params);
    ServiceAnswer cookieLogin(nlohmann::json const& a_params);
    ServiceAnswer identityCommand(QString const& a_method, nlohmann::json const& a_params);
    ServiceAnswer settingsCommand(QString const& a_method, nlohmann::json const& a_params);
    ServiceAnswer chatback(nlohmann::json const& a_params);
    // The contact a cookie was issued for, taking the cookie; null for none.
    nlohmann::json takeCookie(nlohmann::json const& a_params);
    void writeNow(QByteArray const& a_bytes);
    void writeNextByte();

    QSslSocket* m_socket;
    ServiceOptions& m_options;
    // The identity this stream logged in to; -1 before.
    int m_identity = -1;
    QByteArray m_received;
    std::unique_ptr<QTextDecoder> m_decoder;
    QString m_text;
    QXmlStreamReader m_reader;
    int m_depth = 0;
    qint64 m_tokenStart = 0;
    qint64 m_requestStart = 0;
    bool m_inRpc = false;
    // Inside onReadyRead: an answer's flush may announce more bytes there.
    bool m_reading = false;
    bool m_readingHeld = false;
    QString m_rpcText;
    RecordedRequest m_current;
    QList<RecordedRequest> m_requests;
    QByteArray m_output;
    QTimer m_byteTimer;
};

} // namespace NSandbox
