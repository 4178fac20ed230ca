// Calls over the service stream: the request stanza on the wire, request
// ids, and how each kind of answer completes its call.
#include "callerrors.h"
#include "core/zylserver/fakes/stream_world.h"
#include "pendingrequests.h"
#include "requestenvelope.h"
#include "support/recording_sink.h"

#include <weftline/json/textsource.h>
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/sequence/logic_error.h>

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSslSocket>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <utility>
#include <vector>

using namespace NZylServer;
using NSandbox::ServiceAnswer;

namespace {

class RequestsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(world.open()); }

    // Sends the call and waits for its end.
    std::shared_ptr<RequestOutcome> call(QString const& a_method, QVariant const& a_params)
    {
        auto outcome = watch(world.stream->request(a_method, a_params));
        EXPECT_TRUE(CStreamWorld::waitFor([&] { return outcome->ended(); })) << a_method.toStdString();
        return outcome;
    }

    template <class E> E const* errorOf(RequestOutcome const& a_outcome)
    {
        return dynamic_cast<E const*>(a_outcome.error.get());
    }

    CStreamWorld world;
};

// Holds the global pool's only worker until released, so that a stanza
// made on a worker is not made meanwhile.
class CBusyWorker
{
public:
    CBusyWorker()
        : m_pool(QThreadPool::globalInstance())
        , m_threads(m_pool->maxThreadCount())
    {
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] { m_release.tryAcquire(1, 60000); });
    }
    ~CBusyWorker() { release(); }
    void release()
    {
        m_release.release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }

private:
    QThreadPool* m_pool;
    int m_threads;
    QSemaphore m_release;
};

// A contact list's upload: a stanza of a few hundred kilobytes of markup.
QString largeText()
{
    return QStringLiteral("<contact id=\"1\">Строка & \"кавычки\"\r</contact>\n").repeated(4000);
}

// A contact list's copy of a_parts parts of about 10 KB, each made as it
// is read; a_reads counts the bytes each reader has read, and a_alive
// lives as long as the source does.
json::CTextSource madeText(
    int a_parts, std::shared_ptr<QList<qint64>> const& a_reads, std::shared_ptr<int> const& a_alive)
{
    return json::CTextSource([a_parts, a_reads, a_alive] {
        a_reads->append(0);
        int const reader = a_reads->size() - 1;
        auto const made = std::make_shared<int>(0);
        return json::CTextSource::Reader([a_parts, a_reads, a_alive, reader, made] {
            if (*made == a_parts)
                return QByteArray();
            QByteArray const part = QStringLiteral("<contact id=\"%1\">Строка & \"кавычки\"\r</contact>\n")
                                        .arg(++*made)
                                        .toUtf8()
                                        .repeated(200);
            (*a_reads)[reader] += part.size();
            return part;
        });
    });
}

// The stream's window of 512 KiB, which the socket's buffers reach once
// the connection takes no more.
qint64 const kStreamWindow = 512 * 1024;

qint64 heldBySocket(QSslSocket const& a_socket)
{
    return a_socket.bytesToWrite() + a_socket.encryptedBytesToWrite();
}

bool anySent(std::vector<CRecordingSink::Record> const& a_records)
{
    return std::any_of(a_records.begin(), a_records.end(),
        [](CRecordingSink::Record const& a_record) { return a_record.message.find(L" sended") != std::wstring::npos; });
}

TEST_F(RequestsTest, FirstRequestGoesOutExactlyAndCompletesWithTheAnswer)
{
    QByteArray const header = world.service.session()->received();
    auto const answered = call("zyl.test.ping", QVariantMap());
    EXPECT_EQ(world.service.session()->received().mid(header.size()),
        "<request id=\"0_239\">\n <rpc xmlns=\"api:zyl:json:rpc\">"
        "{\"methodCall\":{\"method\":\"zyl.test.ping\",\"params\":{}}}</rpc>\n</request>\n");
    EXPECT_EQ(answered->value, QVariant(QVariantMap { { "ping_result", 1 } }));
}

// Calls made in one go, long enough for the service's answer to one to be
// written while the next is still coming in, are each answered once.
TEST_F(RequestsTest, CallsSentTogetherAreEachAnswered)
{
    QString const text = QStringLiteral("Строка <1> & \"кавычки\" ").repeated(200);
    std::vector<std::shared_ptr<RequestOutcome>> outcomes;
    for (int counter = 1; counter <= 3; ++counter)
        outcomes.push_back(
            watch(world.stream->request("zyl.test.ping", QVariantMap { { "ping", counter }, { "text", text } })));
    ASSERT_TRUE(CStreamWorld::waitFor([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](auto const& a_outcome) { return a_outcome->ended(); });
    })) << world.service.requests().size()
        << " calls reached the service";
    for (int counter = 1; counter <= 3; ++counter)
        EXPECT_EQ(outcomes[counter - 1]->value, QVariant(QVariantMap { { "ping_result", counter + 1 } }));
    EXPECT_EQ(world.service.requests().size(), 3);
}

// Making a large stanza takes long: it is made on a worker, and a call made
// after it waits, so that the service gets the calls in their order.
TEST_F(RequestsTest, ALargeCallIsEncodedOnAWorkerAndTheCallsKeepTheirOrder)
{
    QString const text = largeText();
    CBusyWorker worker;
    logRecords().take();
    auto const large = watch(world.stream->request("zyl.test.ping", QVariantMap { { "ping", 1 }, { "text", text } }));
    auto const small = watch(world.stream->request("zyl.test.ping", QVariantMap()));
    QCoreApplication::processEvents();
    bool const sentWhileBusy = anySent(logRecords().take());
    worker.release();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return large->ended() && small->ended(); }));
    EXPECT_FALSE(sentWhileBusy);
    QList<NSandbox::RecordedRequest> const requests = world.service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].id, "0_239");
    EXPECT_EQ(requests[0].params["text"].get<std::string>(), text.toStdString());
    EXPECT_EQ(requests[1].id, "0_240");
    EXPECT_EQ(requests[1].method, "zyl.test.ping");
    EXPECT_EQ(large->value, QVariant(QVariantMap { { "ping_result", 2 } })) << large->what().toStdString();
    EXPECT_EQ(small->value, QVariant(QVariantMap { { "ping_result", 1 } }));
}

// A stream that closes before a large call's stanza is made sends nothing
// more; the call and the one behind it fail as made on a closed stream.
TEST_F(RequestsTest, ACallStillEncodedWhenTheStreamClosesIsNotSent)
{
    CBusyWorker worker;
    auto const large = watch(world.stream->request("zyl.test.echo", QVariantMap { { "text", largeText() } }));
    auto const small = watch(world.stream->request("zyl.test.ping", QVariantMap()));
    auto const closed = watch(world.stream->close(0));
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return closed->ended() && small->ended(); }));
    worker.release();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return large->ended(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(errorOf<ZylServerNotReadyError>(*large)) << large->what().toStdString();
    EXPECT_TRUE(errorOf<ZylServerNotReadyError>(*small)) << small->what().toStdString();
    EXPECT_TRUE(world.service.requests().isEmpty());
}

// A stanza of megabytes reaches the socket a piece at a time as it sends:
// handed over whole, it was copied into the socket's, the TLS layer's and
// the connection's buffers at once.
TEST_F(RequestsTest, AStanzaOfMegabytesReachesTheSocketAPieceAtATime)
{
    QSslSocket* const socket = world.stream->findChild<QSslSocket*>();
    ASSERT_TRUE(socket);
    qint64 mostHeld = 0;
    auto const note = [&] { mostHeld = std::max(mostHeld, socket->bytesToWrite() + socket->encryptedBytesToWrite()); };
    QObject const watcher;
    QObject::connect(socket, &QIODevice::bytesWritten, &watcher, note);
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, &watcher, note);
    QString const text = largeText().repeated(20);
    auto const large = watch(world.stream->request("zyl.test.ping", QVariantMap { { "ping", 1 }, { "text", text } }));
    auto const small = watch(world.stream->request("zyl.test.ping", QVariantMap()));
    ASSERT_TRUE(CStreamWorld::waitFor([&] {
        note();
        return large->ended() && small->ended();
    }));
    // The stream's window of 512 KiB and one piece more, with room for the TLS records' own bytes.
    EXPECT_LT(mostHeld, 640 * 1024);
    QList<NSandbox::RecordedRequest> const requests = world.service.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].params["text"].get<std::string>(), text.toStdString());
    EXPECT_EQ(large->value, QVariant(QVariantMap { { "ping_result", 2 } })) << large->what().toStdString();
    EXPECT_EQ(small->value, QVariant(QVariantMap { { "ping_result", 1 } }));
}

// A contact list's upload makes its text as the socket sends it: while the
// service reads nothing, no more than the connection's buffers and the
// window is made; its bytes are those of the same text given whole, and
// its log record shows the head and counts the rest.
TEST_F(RequestsTest, ATextSourceIsMadeAsTheSocketSendsIt)
{
    QSslSocket* const socket = world.stream->findChild<QSslSocket*>();
    ASSERT_TRUE(socket);
    int const parts = 1200;
    auto const reads = std::make_shared<QList<qint64>>();
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> const released = alive;
    QVariantMap params { { "ping", 1 }, { "text", QVariant::fromValue(madeText(parts, reads, alive)) } };
    alive.reset();
    QByteArray const expected = encodeRequest("0_239", "zyl.test.ping",
        QVariantMap { { "ping", 1 }, { "text", params["text"].value<json::CTextSource>().whole() } });
    reads->clear();
    qint64 const header = world.service.session()->received().size();
    auto* log = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    log->set_level(8);
    logRecords().take();

    world.service.session()->holdReading(true);
    auto const sent = watch(world.stream->request("zyl.test.ping", std::exchange(params, {})));
    // The check reads the text once through, the log record counts it, and
    // the socket's reader makes what the socket takes.
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return reads->size() == 3 && heldBySocket(*socket) >= kStreamWindow; }));
    log->set_level(mlog::LL_TRACE);
    qint64 const total = reads->first();
    EXPECT_EQ(reads->at(1), total);
    EXPECT_LT(reads->at(2), total / 2) << "of " << total;

    world.service.session()->holdReading(false);
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return sent->ended(); }));
    EXPECT_EQ(sent->value, QVariant(QVariantMap { { "ping_result", 2 } })) << sent->what().toStdString();
    EXPECT_TRUE(world.service.session()->received().mid(header) == expected);

    std::vector<std::wstring> stanzaRecords;
    for (CRecordingSink::Record const& record : logRecords().take()) {
        if (record.message.find(L"[socket] << <request") == 0)
            stanzaRecords.push_back(record.message);
    }
    ASSERT_EQ(stanzaRecords.size(), 1u);
    std::wstring const& record = stanzaRecords.front();
    std::size_t const more = record.rfind(L" (");
    ASSERT_NE(more, std::wstring::npos);
    std::size_t const from = std::wstring(L"[socket] << ").size();
    QByteArray const head = QString::fromStdWString(record.substr(from, more - from)).toUtf8();
    EXPECT_TRUE(expected.startsWith(head));
    EXPECT_LT(head.size(), 64 * 1024);
    EXPECT_EQ(record.substr(more), L" (" + std::to_wstring(expected.size() - head.size()) + L" bytes more)");

    QCoreApplication::processEvents();
    EXPECT_TRUE(released.expired()) << "the text's source is let go once its call has ended";
}

// The connection lost, or closed on our side (the quit), while a text
// source goes out: the call fails, the rest of the text is never made (at
// the close it was made whole into the socket's buffer), and the source is
// let go.
enum class TextSourceCut
{
    ServiceDrops,
    StreamCloses,
};

class TextSourceCutTest : public RequestsTest, public ::testing::WithParamInterface<TextSourceCut>
{
};

TEST_P(TextSourceCutTest, FailsItsCallAndMakesNoMoreOfTheText)
{
    QSslSocket* const socket = world.stream->findChild<QSslSocket*>();
    ASSERT_TRUE(socket);
    auto const reads = std::make_shared<QList<qint64>>();
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> const released = alive;
    world.service.session()->holdReading(true);
    auto const sent = watch(world.stream->request(
        "zyl.test.ping", QVariantMap { { "text", QVariant::fromValue(madeText(1200, reads, alive)) } }));
    alive.reset();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return reads->size() >= 2 && heldBySocket(*socket) >= kStreamWindow; }));
    if (GetParam() == TextSourceCut::ServiceDrops)
        world.service.session()->drop();
    else
        watch(world.stream->close(0));
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return sent->ended(); }));
    EXPECT_FALSE(sent->value.has_value());
    EXPECT_FALSE(world.stream->isStreaming());
    EXPECT_LT(reads->last(), reads->first() / 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(released.expired());
}

INSTANTIATE_TEST_SUITE_P(
    RequestsTest, TextSourceCutTest, ::testing::Values(TextSourceCut::ServiceDrops, TextSourceCut::StreamCloses));

TEST_F(RequestsTest, IdsCountPerStreamAndCarryThePrefix)
{
    call("zyl.test.ping", QVariantMap());
    call("zyl.test.ping", QVariantMap());
    world.stream->setIdPrefix(17);
    call("zyl.test.ping", QVariantMap());
    QStringList ids;
    for (NSandbox::RecordedRequest const& request : world.service.requests())
        ids << request.id;
    EXPECT_EQ(ids, QStringList({ "0_239", "0_240", "17_241" }));
}

TEST_F(RequestsTest, ControlCharactersGoOutEscaped)
{
    call("zyl.test.echo", QVariantMap { { "text", QString("bell\x07\x01") } });
    EXPECT_TRUE(world.service.requests().first().raw.contains(R"("bell\u0007\u0001")"));
}

TEST(RequestsNotReadyTest, StreamThatIsNotStreamingSendsNothingAndKeepsItsCount)
{
    CStreamWorld world;
    world.makeStream();
    try {
        world.stream->request("zyl.test.ping", QVariantMap());
        ADD_FAILURE() << "a stream that is not streaming sends nothing";
    } catch (sequence::exception const& a_error) {
        EXPECT_TRUE(dynamic_cast<ZylServerNotReadyError const*>(a_error.get()));
    }
    ASSERT_TRUE(world.open());
    auto const answered = watch(world.stream->request("zyl.test.ping", QVariantMap()));
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return answered->ended(); }));
    EXPECT_EQ(world.service.requests().first().id, "0_239");
}

TEST_F(RequestsTest, GreaterThanInTextIsEscapedAndReadBack)
{
    QString const text = QStringLiteral("a > b < c & \"d\"");
    call("zyl.test.echo", QVariantMap { { "text", text } });
    NSandbox::RecordedRequest const request = world.service.requests().first();
    EXPECT_TRUE(request.raw.contains(R"(a &gt; b &lt; c &amp; \"d\")")) << request.raw.toStdString();
    EXPECT_EQ(request.params["text"].get<std::string>(), text.toStdString());
}

TEST_F(RequestsTest, AnswerInOrWithoutAnRpcChildCompletesAlike)
{
    for (bool const inRpc : { true, false }) {
        world.service.options.responseInRpc = inRpc;
        world.service.options.answers.insert("zyl.test.list", ServiceAnswer::result({ 1, "two" }));
        auto const answered = call("zyl.test.list", QVariantMap());
        EXPECT_EQ(answered->value, QVariant(QVariantList { 1, "two" })) << inRpc;
    }
}

TEST_F(RequestsTest, FaultFailsTheCallWithItsCodeAndTheCall)
{
    world.service.options.answers.insert("zyl.test.refuse", ServiceAnswer::fault(3, "no such thing"));
    QVariantMap const params { { "what", "x" } };
    auto const refused = call("zyl.test.refuse", params);
    auto const* fault = errorOf<ZylServerResponceFailed>(*refused);
    ASSERT_TRUE(fault) << refused->what().toStdString();
    EXPECT_EQ(fault->property("code"), QVariant(int(3)));
    EXPECT_EQ(fault->property("code").type(), QVariant::Int);
    EXPECT_EQ(fault->property("message"), QVariant("no such thing"));
    EXPECT_EQ(fault->property("method"), QVariant("zyl.test.refuse"));
    EXPECT_EQ(fault->property("params"), QVariant(params));
    EXPECT_EQ(fault->property("id"), QVariant("0_239"));
}

TEST_F(RequestsTest, UnreadableAnswersFailOnlyTheirCall)
{
    struct Case
    {
        char const* name;
        ServiceAnswer answer;
        QString message;
    };
    Case const cases[] = {
        { "not JSON", ServiceAnswer::text("this is not json"), "parse json responce from zyl server failed" },
        { "empty object", ServiceAnswer::text("{}"), "parse json responce from zyl server failed" },
        { "both members", ServiceAnswer::text(R"({"methodResponse":{},"fault":{}})"),
            "parse json responce from zyl server failed" },
        { "unreadable fault", ServiceAnswer::text(R"({"fault":{"fault_code":"three"}})"),
            "parse json responce from zyl server failed" },
        { "other member", ServiceAnswer::text(R"({"answer":1})"), "invalid root json responce tag" },
        // Read on a worker, and told as one read in place.
        { "large, not JSON", ServiceAnswer::text(QByteArray(CPendingRequests::kReadInPlace, 'x')),
            "parse json responce from zyl server failed" },
        { "large, other member",
            ServiceAnswer::text(R"({"answer":")" + QByteArray(CPendingRequests::kReadInPlace, 'x') + R"("})"),
            "invalid root json responce tag" },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.name);
        world.service.options.answers.insert("zyl.test.odd", test.answer);
        auto const odd = call("zyl.test.odd", QVariantMap());
        auto const* error = errorOf<ZylServerInvalidJsonResponceError>(*odd);
        ASSERT_TRUE(error) << odd->what().toStdString();
        EXPECT_EQ(error->info(), "zyl-server: " + test.message);
        EXPECT_EQ(error->property("invalideJson"), QVariant(QString::fromUtf8(test.answer.raw)));
        EXPECT_EQ(error->property("method"), QVariant("zyl.test.odd"));
        EXPECT_TRUE(world.stream->isStreaming());
    }
    EXPECT_TRUE(call("zyl.test.ping", QVariantMap())->value.has_value()) << "the stream goes on answering";
}

TEST_F(RequestsTest, ResponsesThatMatchNoPendingCallCompleteNothing)
{
    ServiceAnswer unknown = ServiceAnswer::result(1);
    unknown.id = ServiceAnswer::Id::Unknown;
    ServiceAnswer anonymous = ServiceAnswer::result(1);
    anonymous.id = ServiceAnswer::Id::None;
    ServiceAnswer twice = ServiceAnswer::result(2);
    twice.twice = true;
    world.service.options.answers.insert("zyl.test.unknown", unknown);
    world.service.options.answers.insert("zyl.test.anonymous", anonymous);
    world.service.options.answers.insert("zyl.test.twice", twice);
    world.service.options.answers.insert("zyl.test.junk", ServiceAnswer::silence());

    auto const lost = watch(world.stream->request("zyl.test.unknown", QVariantMap()));
    auto const nameless = watch(world.stream->request("zyl.test.anonymous", QVariantMap()));
    auto const doubled = call("zyl.test.twice", QVariantMap());
    world.service.session()->send("<message to='nobody'/>");
    EXPECT_EQ(doubled->value, QVariant(2));
    EXPECT_TRUE(call("zyl.test.ping", QVariantMap())->value.has_value());
    EXPECT_FALSE(lost->ended());
    EXPECT_FALSE(nameless->ended());
    EXPECT_TRUE(world.stream->isStreaming()) << "an unknown stanza is dropped";
}

TEST_F(RequestsTest, CookieValuesReachNoLogRecordAndNoErrorText)
{
    auto* log = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    log->set_level(8);
    world.service.options.answers.insert("zyl.authorize.cookie", ServiceAnswer::fault(5001, "bad cookie"));
    logRecords().take();
    auto const refused = call("zyl.authorize.cookie", QVariantMap { { "cookie", "s3cr3t" } });
    log->set_level(mlog::LL_TRACE);

    std::vector<CRecordingSink::Record> const records = logRecords().take();
    bool sawRequestBytes = false;
    for (CRecordingSink::Record const& record : records) {
        EXPECT_EQ(record.message.find(L"s3cr3t"), std::wstring::npos) << record.message;
        sawRequestBytes = sawRequestBytes || record.message.find(L"[socket] << <request") == 0;
    }
    EXPECT_TRUE(sawRequestBytes) << "the level-8 records were written, masked";
    ASSERT_TRUE(refused->error.get());
    EXPECT_FALSE(sequence::info(refused->error).contains("s3cr3t"));
    EXPECT_TRUE(world.service.requests().first().raw.contains("s3cr3t")) << "the wire still carries it";
}

} // namespace
