#include "servicesession.h"

#include <QSslSocket>
#include <QTextCodec>
#include <QTextDecoder>

#include <utility>

namespace NSandbox {

namespace {

QString const kStreamsNamespace = QStringLiteral("http://etherx.jabber.org/streams");

QByteArray const kServiceHeader = QByteArrayLiteral("<?xml version='1.0'?><stream:stream xmlns='zyl:api' "
                                                    "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
QByteArray const kGarbage = QByteArrayLiteral("\x01\x02 this is <<< no &xml; at all >>>\n");

QString const kPing = QStringLiteral("zyl.test.ping");
QString const kCookieLogin = QStringLiteral("zyl.authorize.cookie");
QString const kClientId = QStringLiteral("zyl.info.client_id.generate");

} // namespace

CServiceSession::CServiceSession(QSslSocket* a_socket, ServiceOptions& a_options, QObject* a_parent)
    : QObject(a_parent)
    , m_socket(a_socket)
    , m_options(a_options)
    , m_decoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
    m_socket->setParent(this);
    connect(m_socket, &QIODevice::readyRead, this, &CServiceSession::onReadyRead);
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

void CServiceSession::drop()
{
    m_socket->abort();
}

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
    QByteArray const bytes = m_socket->readAll();
    m_received += bytes;
    m_text += m_decoder->toUnicode(bytes);
    m_reader.addData(bytes);
    readTokens();
}

void CServiceSession::readTokens()
{
    while (!m_reader.atEnd()) {
        QXmlStreamReader::TokenType const token = m_reader.readNext();
        if (m_reader.hasError()) {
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
                m_requestStart = m_tokenStart;
                m_rpcText.clear();
            } else if (m_depth == 3 && m_reader.name() == QLatin1String("rpc")) {
                m_inRpc = true;
            }
        } else if (token == QXmlStreamReader::Characters && m_inRpc) {
            m_rpcText += m_reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            if (m_depth == 3)
                m_inRpc = false;
            if (m_depth == 2 && m_reader.name() == QLatin1String("request")) {
                qint64 const end = m_reader.characterOffset();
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
        send(kServiceHeader + m_options.stanzaWithHeader);
    }
}

void CServiceSession::onRequest(RecordedRequest a_request)
{
    nlohmann::json const call = nlohmann::json::parse(m_rpcText.toStdString(), nullptr, false);
    if (call.is_object() && call.contains("methodCall") && call["methodCall"].is_object()) {
        nlohmann::json const& methodCall = call["methodCall"];
        if (methodCall.contains("method") && methodCall["method"].is_string())
            a_request.method = QString::fromStdString(methodCall["method"].get<std::string>());
        if (methodCall.contains("params"))
            a_request.params = methodCall["params"];
    }
    m_requests.append(a_request);
    emit requestReceived();

    QByteArray const stanza = responseStanza(answerFor(a_request), a_request.id, m_options.responseInRpc);
    if (stanza.isEmpty())
        return;
    if (m_options.answerDelayMs > 0)
        QTimer::singleShot(m_options.answerDelayMs, this, [this, stanza] { send(stanza); });
    else
        send(stanza);
}

ServiceAnswer CServiceSession::answerFor(RecordedRequest const& a_request)
{
    auto const scripted = m_options.answers.constFind(a_request.method);
    if (scripted != m_options.answers.constEnd())
        return scripted.value();
    if (a_request.method == kPing)
        return ping(a_request.params);
    if (a_request.method == kCookieLogin)
        return cookieLogin(a_request.params);
    if (a_request.method == kClientId)
        return ServiceAnswer::result({ { "client_id", m_options.nextClientId++ } });
    return ServiceAnswer::fault(1, "unknown method");
}

ServiceAnswer CServiceSession::ping(nlohmann::json const& a_params) const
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
    default:
        return ServiceAnswer::result({ { "ping_result", counter + 1 } });
    }
}

ServiceAnswer CServiceSession::cookieLogin(nlohmann::json const& a_params)
{
    if (a_params.is_object() && a_params.contains("cookie") && a_params["cookie"].is_string()
        && a_params.contains("contact")) {
        QString const cookie = QString::fromStdString(a_params["cookie"].get<std::string>());
        auto const issued = m_options.cookies.find(cookie);
        if (issued != m_options.cookies.end() && issued.value() == a_params["contact"]) {
            m_options.cookies.erase(issued);
            return ServiceAnswer::result(nlohmann::json::object());
        }
    }
    return ServiceAnswer::fault(5001, "invalid cookie");
}

} // namespace NSandbox
