#include "servicesession.h"

#include <QSslSocket>
#include <QTextCodec>
#include <QTextDecoder>

#include <algorithm>
#include <utility>

namespace NSandbox {

namespace {

QString const kStreamsNamespace = QStringLiteral("http://etherx.jabber.org/streams");

// The stream element is left open: the stanzas sent later are its children, so it must go out
// before them.
QByteArray const kServiceHeader = QByteArrayLiteral("<?xml version='1.0'?><stream:stream xmlns='zyl:api' "
                                                    "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
QByteArray const kGarbage = QByteArrayLiteral("\x01\x02 this is <<< no &xml; at all >>>\n");

QString const kPing = QStringLiteral("zyl.test.ping");
QString const kCookieLogin = QStringLiteral("zyl.authorize.cookie");
QString const kClientId = QStringLiteral("zyl.info.client_id.generate");
QString const kBots = QStringLiteral("zyl.info.bots.get");
// The names ending in a dot are prefixes, matched with startsWith; the ones without are compared
// whole.
QString const kIdentity = QStringLiteral("zyl.identity.");
QString const kSettings = QStringLiteral("zyl.settings.");
QString const kChatback = QStringLiteral("zyl.authorize.chatback");
QString const kHistory = QStringLiteral("zyl.history.");
QString const kChatbackCookiePrefix = QStringLiteral("chatback-secret-");

QString botText(QString const& a_cookie)
{
    return QStringLiteral("Ваш код для входа в сервис. Cookie: \"%1\"").arg(a_cookie);
}

} // namespace

// The counter goes up before it is used, so with the prefix "chatback-secret-" and a counter of 0
// the first cookie is "chatback-secret-1". The contact is stored under the cookie, which is how a
// login or merge later learns whom the cookie stands for.
QString issueCookie(ServiceOptions& a_options, nlohmann::json const& a_contact, QString const& a_prefix)
{
    QString const cookie = a_prefix + QString::number(++a_options.issuedCookies);
    a_options.cookies.insert(cookie, a_contact);
    return cookie;
}

// The first bot of the contact's network writes. A missing network counts as the empty string on
// both sides. Without a matching bot, or without a deliver function, nothing is sent and no cookie
// is used up.
void writeFromBot(ServiceOptions& a_options, nlohmann::json const& a_contact)
{
    auto const bot = std::find_if(a_options.bots.begin(), a_options.bots.end(),
        [&](nlohmann::json const& a_bot) { return a_bot.value("network", "") == a_contact.value("network", ""); });
    if (bot == a_options.bots.end() || !a_options.deliver)
        return;
    // The wrong cookie takes a number from the same counter but is not put among the cookies, so
    // redeeming it ends in the invalid-cookie fault.
    QString const cookie = a_options.bot == ServiceOptions::Bot::WrongCookie
        ? QStringLiteral("never-issued-%1").arg(++a_options.issuedCookies)
        : issueCookie(a_options, a_contact, kChatbackCookiePrefix);
    // Both copies carry the same cookie, so whichever is redeemed first uses it up for the other.
    int const count = a_options.bot == ServiceOptions::Bot::Twice ? 2 : 1;
    for (int sent = 0; sent < count; ++sent)
        a_options.deliver(*bot, a_contact, botText(cookie));
}

// The session becomes the socket's parent and so deletes it with itself. With loginsOutliveStreams
// it starts with the identity of the last login, and identity and history calls work without a new
// cookie.
CServiceSession::CServiceSession(QSslSocket* a_socket, ServiceOptions& a_options, QObject* a_parent)
    : QObject(a_parent)
    , m_socket(a_socket)
    , m_options(a_options)
    , m_decoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
    m_socket->setParent(this);
    connect(m_socket, &QIODevice::readyRead, this, &CServiceSession::onReadyRead);
    if (m_options.loginsOutliveStreams)
        m_identity = m_options.lastLoginIdentity;
    // A zero interval fires once per pass of the event loop, so split output leaves one byte at a
    // time while other events still get their turn.
    m_byteTimer.setInterval(0);
    connect(&m_byteTimer, &QTimer::timeout, this, &CServiceSession::writeNextByte);
    if (m_options.onAccept == ServiceOptions::OnAccept::Drop)
        drop();
}

CServiceSession::~CServiceSession() = default;

bool CServiceSession::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

// abort closes at once and discards bytes not yet written, unlike the disconnectFromHost used
// after an answer.
void CServiceSession::drop()
{
    m_socket->abort();
}

// While held, nothing is read and the socket buffers at most a_buffer bytes, so a client that
// sends more is slowed down by the connection itself. A size of 0 means no limit. Letting go reads
// at once, because bytes that already arrived may not be announced again.
void CServiceSession::holdReading(bool a_held, qint64 a_buffer)
{
    m_readingHeld = a_held;
    m_socket->setReadBufferSize(a_held ? a_buffer : 0);
    if (!a_held)
        onReadyRead();
}

// In split mode bytes queue up in m_output, so later stanzas keep their place behind earlier ones.
// The timer runs only while there is something to write.
void CServiceSession::send(QByteArray const& a_bytes)
{
    if (!m_options.splitOutput) {
        writeNow(a_bytes);
        return;
    }
    m_output += a_bytes;
    if (!m_byteTimer.isActive())
        m_byteTimer.start();
}

void CServiceSession::writeNow(QByteArray const& a_bytes)
{
    m_socket->write(a_bytes);
    m_socket->flush();
}

// The timer stops on the tick that finds the queue empty, one tick after the last byte went out.
void CServiceSession::writeNextByte()
{
    if (m_output.isEmpty()) {
        m_byteTimer.stop();
        return;
    }
    writeNow(m_output.left(1));
    m_output.remove(0, 1);
}

void CServiceSession::onReadyRead()
{
    // The flush of an answer written while the tokens are read lets the
    // TLS socket take in the next request and announce it from inside that
    // write: the reader would meet it one level too deep. It waits for this
    // loop instead.
    // Without a handshake the client's hello stays unread.
    if (m_reading || m_readingHeld || m_options.onAccept == ServiceOptions::OnAccept::NoHandshake)
        return;
    m_reading = true;
    // Asks again after each round, since writing an answer may have brought in more bytes, whose
    // signal the m_reading check turned away.
    while (m_socket->bytesAvailable() > 0) {
        QByteArray const bytes = m_socket->readAll();
        m_received += bytes;
        // The decoder keeps the start of a character cut between two reads: a Cyrillic letter is
        // two bytes in UTF-8, and its first byte alone adds nothing to m_text until the second
        // comes.
        m_text += m_decoder->toUnicode(bytes);
        m_reader.addData(bytes);
        readTokens();
    }
    m_reading = false;
}

// Goes through the tokens available so far and keeps its place in members, so a request may arrive
// in any number of pieces. In <stream:stream><request><rpc> the elements have depths 1, 2 and 3.
void CServiceSession::readTokens()
{
    while (!m_reader.atEnd()) {
        QXmlStreamReader::TokenType const token = m_reader.readNext();
        if (m_reader.hasError()) {
            // A premature end just means that the bytes ran out in mid-document; the reader goes
            // on after the next addData. Any other error ends the connection.
            if (m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                drop();
            return;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++m_depth;
            if (m_depth == 1) {
                if (m_reader.qualifiedName() != QLatin1String("stream:stream")
                    || m_reader.namespaceUri() != kStreamsNamespace) {
                    drop();
                    return;
                }
                onClientHeader();
            } else if (m_depth == 2 && m_reader.name() == QLatin1String("request")) {
                m_current = RecordedRequest();
                m_current.id = m_reader.attributes().value(QLatin1String("id")).toString();
                // m_tokenStart is the end of the previous token and so the place of this tag's
                // "<". Taking the reader's offset here would give the end of the tag.
                m_requestStart = m_tokenStart;
                m_rpcText.clear();
            } else if (m_depth == 3 && m_reader.name() == QLatin1String("rpc")) {
                m_inRpc = true;
            }
        } else if (token == QXmlStreamReader::Characters && m_inRpc) {
            // Text may come in several Characters tokens, for instance when it is split between
            // reads, so it is collected until the request ends.
            m_rpcText += m_reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth is lowered only after these checks, so an end tag sees the same depth as
            // its start tag.
            if (m_depth == 3)
                m_inRpc = false;
            if (m_depth == 2 && m_reader.name() == QLatin1String("request")) {
                qint64 const end = m_reader.characterOffset();
                // Offsets count characters from the start of the stream, not bytes, so they index
                // the decoded m_text, which therefore has to keep everything received.
                m_current.raw = m_text.mid(int(m_requestStart), int(end - m_requestStart)).toUtf8();
                onRequest(std::move(m_current));
            }
            --m_depth;
        }
        m_tokenStart = m_reader.characterOffset();
    }
}

void CServiceSession::onClientHeader()
{
    switch (m_options.onAccept) {
    case ServiceOptions::OnAccept::NoHeader:
        return;
    case ServiceOptions::OnAccept::Garbage:
        send(kGarbage);
        return;
    default:
        // Header and extra stanza go out in one send, so a client can find both in a single read.
        send(kServiceHeader + m_options.stanzaWithHeader);
    }
}

void CServiceSession::onRequest(RecordedRequest a_request)
{
    // Parsing without exceptions gives a discarded value for bad JSON, which is not an object. The
    // method then stays empty, and the request is still recorded and answered, by default with the
    // unknown-method fault.
    nlohmann::json const call = nlohmann::json::parse(m_rpcText.toStdString(), nullptr, false);
    if (call.is_object() && call.contains("methodCall") && call["methodCall"].is_object()) {
        nlohmann::json const& methodCall = call["methodCall"];
        if (methodCall.contains("method") && methodCall["method"].is_string())
            a_request.method = QString::fromStdString(methodCall["method"].get<std::string>());
        if (methodCall.contains("params"))
            a_request.params = methodCall["params"];
    }
    m_requests.append(a_request);
    // Emitted before the answer is chosen, so a directly connected slot can still change the
    // options that decide it.
    emit requestReceived();

    QByteArray const stanza = responseStanza(answerFor(a_request), a_request.id, m_options.responseInRpc);
    if (stanza.isEmpty())
        return;
    // With the session as context the delayed send is cancelled if the session is deleted first.
    if (m_options.answerDelayMs > 0)
        QTimer::singleShot(m_options.answerDelayMs, this, [this, stanza] { send(stanza); });
    else
        send(stanza);
    // The bytes written go out before the connection's end.
    if (!m_options.closeAfterAnswering.isEmpty() && a_request.method == m_options.closeAfterAnswering)
        m_socket->disconnectFromHost();
}

ServiceAnswer CServiceSession::answerFor(RecordedRequest const& a_request)
{
    // A scripted answer wins over everything below, including the check for a login, and leaves
    // the state that the method would have changed untouched.
    auto const scripted = m_options.answers.constFind(a_request.method);
    if (scripted != m_options.answers.constEnd())
        return scripted.value();
    if (a_request.method == kPing)
        return ping(a_request.params);
    if (a_request.method == kCookieLogin)
        return cookieLogin(a_request.params);
    if (a_request.method == kClientId)
        return ServiceAnswer::result({ { "client_id", m_options.nextClientId++ } });
    if (a_request.method == kBots)
        return ServiceAnswer::result({ { "bots", m_options.bots } });
    if (a_request.method.startsWith(kIdentity))
        return identityCommand(a_request.method, a_request.params);
    if (a_request.method.startsWith(kSettings))
        return settingsCommand(a_request.method, a_request.params);
    if (a_request.method == kChatback)
        return chatback(a_request.params);
    if (a_request.method.startsWith(kHistory))
        return m_identity < 0 ? ServiceAnswer::fault(1000, "not authorized")
                              : m_options.history.answer(a_request.method, a_request.params);
    return ServiceAnswer::fault(1, "unknown method");
}

// The right answer is the counter plus one: 41 gives 42, and the Wrong mode sends back 41. A
// counter that is missing or not an integer counts as 0.
ServiceAnswer CServiceSession::ping(nlohmann::json const& a_params)
{
    nlohmann::json const ping = a_params.is_object() ? a_params.value("ping", nlohmann::json(0)) : nlohmann::json(0);
    long long const counter = ping.is_number_integer() ? ping.get<long long>() : 0;
    switch (m_options.ping) {
    case ServiceOptions::Ping::Wrong:
        return ServiceAnswer::result({ { "ping_result", counter } });
    case ServiceOptions::Ping::Fault:
        return ServiceAnswer::fault(1, "ping refused");
    case ServiceOptions::Ping::Silent:
        return ServiceAnswer::silence();
    case ServiceOptions::Ping::SilentWhileSending:
        // White space between stanzas, as a keep-alive of the stream.
        send(" ");
        return ServiceAnswer::silence();
    default:
        return ServiceAnswer::result({ { "ping_result", counter + 1 } });
    }
}

// Returns the contact a cookie was issued for and removes the cookie, so it works once; null when
// there is none. The contact is copied first, as erasing ends the iterator's validity.
nlohmann::json CServiceSession::takeCookie(nlohmann::json const& a_params)
{
    if (!a_params.is_object() || !a_params.contains("cookie") || !a_params["cookie"].is_string())
        return nullptr;
    auto const issued = m_options.cookies.find(QString::fromStdString(a_params["cookie"].get<std::string>()));
    if (issued == m_options.cookies.end())
        return nullptr;
    nlohmann::json const contact = issued.value();
    m_options.cookies.erase(issued);
    return contact;
}

ServiceAnswer CServiceSession::cookieLogin(nlohmann::json const& a_params)
{
    if (!a_params.is_object() || !a_params.contains("contact") || !a_params.contains("cookie")
        || !a_params["cookie"].is_string())
        return ServiceAnswer::fault(5001, "invalid cookie");
    // The contact is compared before the cookie is taken, so a login with the wrong contact leaves
    // the cookie usable.
    auto const issued = m_options.cookies.constFind(QString::fromStdString(a_params["cookie"].get<std::string>()));
    if (issued == m_options.cookies.constEnd() || issued.value() != a_params["contact"])
        return ServiceAnswer::fault(5001, "invalid cookie");
    nlohmann::json const contact = takeCookie(a_params);
    // A contact already in an identity logs in to that identity, so contacts merged earlier lead
    // to the same one. If several hold it, the last counts.
    for (int index = 0; index < m_options.identities.size(); ++index) {
        nlohmann::json const& members = m_options.identities[index];
        if (std::find(members.begin(), members.end(), contact) != members.end())
            m_identity = index;
    }
    // A negative index means not logged in. With identities 0 and 1 present, a new contact founds
    // number 2.
    if (m_identity < 0) {
        m_options.identities.append(nlohmann::json::array({ contact }));
        m_identity = m_options.identities.size() - 1;
    }
    m_options.lastLoginIdentity = m_identity;
    return ServiceAnswer::result(nlohmann::json::object());
}

ServiceAnswer CServiceSession::chatback(nlohmann::json const& a_params)
{
    if (!a_params.is_object() || !a_params.contains("contact") || !a_params["contact"].is_object())
        return ServiceAnswer::fault(1, "no contact");
    nlohmann::json const contact = a_params["contact"];
    m_options.chatbacks.append(contact);
    // The request is noted in chatbacks even when the bot stays silent. A held bot's contact goes
    // to heldAnswers instead of being written to. Otherwise the bot writes from the event loop,
    // after onRequest has returned, and not in the middle of handling the call.
    if (m_options.bot != ServiceOptions::Bot::Silent) {
        QString const login = QString::fromStdString(contact.value("login", std::string()));
        if (m_options.heldBots.contains(login))
            m_options.heldAnswers.append(contact);
        else
            QTimer::singleShot(0, this, [this, contact] { writeFromBot(m_options, contact); });
    }
    return ServiceAnswer::result(nlohmann::json::object());
}

ServiceAnswer CServiceSession::identityCommand(QString const& a_method, nlohmann::json const& a_params)
{
    if (m_identity < 0)
        return ServiceAnswer::fault(1000, "not authorized");
    // A reference into the shared list, so a merge or delete here is seen by every session logged
    // in to this identity.
    nlohmann::json& members = m_options.identities[m_identity];
    if (a_method == QLatin1String("zyl.identity.contacts"))
        return ServiceAnswer::result({ { "contacts", members } });
    if (a_method == QLatin1String("zyl.identity.merge")) {
        nlohmann::json const contact = takeCookie(a_params);
        if (contact.is_null())
            return ServiceAnswer::fault(5001, "invalid cookie");
        members.push_back(contact);
        return ServiceAnswer::result(nlohmann::json::object());
    }
    if (a_method == QLatin1String("zyl.identity.contact.delete") && a_params.is_object()
        && a_params.contains("contact")) {
        // Contacts match as whole JSON values: every member must be equal, while the order of an
        // object's keys does not matter.
        auto const found = std::find(members.begin(), members.end(), a_params["contact"]);
        if (found == members.end())
            return ServiceAnswer::fault(7001, "contact not in the identity");
        members.erase(found);
        return ServiceAnswer::result(nlohmann::json::object());
    }
    return ServiceAnswer::fault(1, "unknown method");
}

// Versions guard against overwriting a change the client has not seen. A setting not stored yet
// has version 0, so the first post must carry 0 and makes version 1. A second post with 0 then
// gets fault 2001, and one with 1 makes version 2.
ServiceAnswer CServiceSession::settingsCommand(QString const& a_method, nlohmann::json const& a_params)
{
    if (!a_params.is_object() || !a_params.contains("name") || !a_params["name"].is_string())
        return ServiceAnswer::fault(1, "no name");
    QString const name = QString::fromStdString(a_params["name"].get<std::string>());
    auto const stored = m_options.settings.constFind(name);
    if (a_method == QLatin1String("zyl.settings.get")) {
        if (stored == m_options.settings.constEnd())
            return ServiceAnswer::fault(2002, "no such setting");
        // The padding spaces enlarge only the answer; the stored value stays as posted.
        return ServiceAnswer::result(
            { { "value", stored->first + std::string(std::size_t(m_options.settingPadding), ' ') },
                { "version", stored->second } });
    }
    if (a_method == QLatin1String("zyl.settings.post")) {
        int const current = stored == m_options.settings.constEnd() ? 0 : stored->second;
        if (!a_params.contains("version") || a_params["version"] != current)
            return ServiceAnswer::fault(2001, "wrong version");
        if (!a_params.contains("value") || !a_params["value"].is_string())
            return ServiceAnswer::fault(1, "no value");
        // The version was copied into current before this, as the insert may invalidate the
        // iterator.
        m_options.settings.insert(name, { a_params["value"].get<std::string>(), current + 1 });
        return ServiceAnswer::result({ { "version", current + 1 } });
    }
    return ServiceAnswer::fault(1, "unknown method");
}

} // namespace NSandbox
