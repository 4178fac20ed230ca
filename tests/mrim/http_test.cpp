#include "downloadpool.h"
#include "http.h"
#include "httpcookies.h"
#include "httpstandin.h"
#include "support/qt_printers.h"
#include <zyl/network/timescale.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using NSandbox::NHttp::CHttpStandIn;
using NSandbox::NHttp::HttpRequest;

namespace {

QString const kHttpAddress = QStringLiteral("ann@mail.ru");
// Far below the 64 MiB a stand-in stream brings, and past the client's limit
// with what the sockets hold.
constexpr qint64 kHttpReadAtMost = 8 << 20;

// Bytes run 3, 10, 17 and so on, repeating only after 256, so a piece written at the wrong offset
// shows: byte 100 is 191, while byte 0 is 3.
QByteArray httpPicture(int a_size)
{
    QByteArray bytes;
    for (int index = 0; index < a_size; ++index)
        bytes += char(index * 7 + 3);
    return bytes;
}

// One client downloading from the picture stand-in into a fresh folder.
class HttpClientTest : public testing::Test
{
protected:
    HttpClientTest()
    {
        m_server.listen();
        m_server.setPicture(kHttpAddress, m_picture);
    }

    QString link(QString const& a_address = kHttpAddress) const
    {
        return QStringLiteral("http://%1%2")
            .arg(m_server.address(), QString::fromLatin1(m_server.picturePath(a_address)));
    }
    QString target() const { return m_folder.filePath(QStringLiteral("picture")); }

    // Starts the download and waits for its one outcome.
    void download()
    {
        m_http.OnStartDownloadFile(link(), target());
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_complete.size() + m_errors.size() > 0; }, 10000));
        // A second outcome would come from the same event-loop turns.
        QTest::qWait(50);
        // The spies count from their last clear, so a test that downloads more than once has to
        // clear them between rounds.
        EXPECT_EQ(1, m_complete.size() + m_errors.size()) << "exactly one outcome";
    }

    QList<QByteArray> methods() const
    {
        QList<QByteArray> seen;
        for (HttpRequest const& request : m_server.requests())
            seen << request.method;
        return seen;
    }

    QByteArray fileBytes() const
    {
        QFile file(target());
        // The marker text tells a missing file from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QByteArray const m_picture = httpPicture(1000);
    CHttpStandIn m_server;
    QTemporaryDir m_folder;
    CHttp m_http { nullptr, QNetworkProxy(QNetworkProxy::NoProxy) };
    // The spies connect to m_http as they are built, so they have to be declared after it.
    QSignalSpy m_complete { &m_http, &CHttp::DownLoadFileComplete };
    QSignalSpy m_errors { &m_http, &CHttp::Error };
    QSignalSpy m_progress { &m_http, &CHttp::DataReadProgress };
};

TEST_F(HttpClientTest, AHeadThenAGetFetchTheWholeFileWithoutCompression)
{
    download();
    ASSERT_EQ(1, m_complete.size()) << m_errors.value(0).value(0).toString().toStdString();
    EXPECT_EQ(target(), m_complete.first().first().toString());
    EXPECT_EQ(m_picture, fileBytes());
    EXPECT_EQ((QList<QByteArray> { "HEAD", "GET" }), methods());
    for (HttpRequest const& request : m_server.requests()) {
        EXPECT_EQ("identity", request.header("Accept-Encoding")) << request.method.constData();
        EXPECT_EQ(m_server.address().toLatin1(), request.header("Host"));
    }
    // The range ends at the announced length, 1000, although the last byte is number 999. HTTP
    // allows an end past the body, and the server then stops at the last byte.
    EXPECT_EQ("bytes=0-1000", m_server.requests().last().header("Range"));
}

TEST_F(HttpClientTest, AShorterFileIsResumedAndAWholeAnswerReplacesIt)
{
    for (bool const ignoreRange : { false, true }) {
        SCOPED_TRACE(ignoreRange ? "the server ignores Range" : "the server answers the range");
        m_server.clearRequests();
        m_complete.clear();
        m_progress.clear();
        m_server.setFault(ignoreRange ? CHttpStandIn::Fault::IgnoreRange : CHttpStandIn::Fault::None);
        // Written anew in each round, since the round before leaves a whole file, for which no GET
        // would be sent.
        QFile partial(target());
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly | QIODevice::Truncate));
        partial.write(m_picture.left(100));
        // Closing flushes the bytes, so that the client finds 100 of them on disk and asks for the
        // rest from offset 100.
        partial.close();

        download();
        ASSERT_EQ(1, m_complete.size());
        EXPECT_EQ("bytes=100-1000", m_server.requests().last().header("Range"));
        // When the range is ignored, the answer is all 1000 bytes. Appending them to the 100
        // already there would leave 1100, so the client has to start the file over.
        EXPECT_EQ(m_picture.size(), fileBytes().size());
        EXPECT_EQ(m_picture, fileBytes());
        if (!ignoreRange) {
            ASSERT_FALSE(m_progress.isEmpty());
            EXPECT_EQ(100, m_progress.first().first().toInt()) << "progress counts the bytes already there";
            EXPECT_EQ(1000, m_progress.first().last().toInt());
        }
    }
}

// Size alone decides: with no GET sent, the client has no bytes to compare the file's content
// with.
TEST_F(HttpClientTest, AFileAsLargeAsAnnouncedIsTakenWithoutAGet)
{
    QFile whole(target());
    ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
    whole.write(m_picture);
    whole.close();
    download();
    EXPECT_EQ(1, m_complete.size());
    EXPECT_EQ((QList<QByteArray> { "HEAD" }), methods());
}

TEST_F(HttpClientTest, ARedirectDeliversTheTargetsBytes)
{
    // These are the first 300 bytes of the same pattern as m_picture, so it is the length that
    // tells the two apart.
    QByteArray const moved = httpPicture(300);
    m_server.setPicture(QStringLiteral("moved@mail.ru"), moved);
    m_server.setRedirect(m_server.picturePath(kHttpAddress), m_server.picturePath(QStringLiteral("moved@mail.ru")));
    download();
    ASSERT_EQ(1, m_complete.size());
    EXPECT_EQ(moved, fileBytes());
}

TEST_F(HttpClientTest, WithoutALengthTheBodyIsTakenWhole)
{
    m_server.setFault(CHttpStandIn::Fault::NoContentLength);
    download();
    ASSERT_EQ(1, m_complete.size());
    EXPECT_EQ(m_picture, fileBytes());
    // With no announced length there is no end to put into a range, so the GET asks for the whole
    // body.
    EXPECT_EQ("", m_server.requests().last().header("Range"));
}

struct HttpFailure
{
    char const* name;
    CHttpStandIn::Fault fault;
    // In order. A GET is listed only where the HEAD is answered normally and the trouble starts
    // with the body.
    QList<QByteArray> methods;
    // The error's text starts so.
    QString text;
};

// A silent server is given up after the client's deadline, run shorter.
void shortenDeadlinesFor(CHttpStandIn::Fault a_fault)
{
    // The 60 s named in the error become 3 s, well within the 10 s that download() waits.
    constexpr double kSilentScale = 0.05;
    if (a_fault == CHttpStandIn::Fault::Silent || a_fault == CHttpStandIn::Fault::SilentGet)
        NZylNetwork::setTimeScale(kSilentScale);
}

class HttpFailureTest : public HttpClientTest, public testing::WithParamInterface<HttpFailure>
{
protected:
    // Done in the destructor so that the scale is restored even when an ASSERT leaves the test
    // early.
    ~HttpFailureTest() override { NZylNetwork::setTimeScale(1); }
};

TEST_P(HttpFailureTest, EndsWithOneErrorAndNoFile)
{
    // Comes before the download, because a deadline takes the scale in force when it starts.
    shortenDeadlinesFor(GetParam().fault);
    m_server.setFault(GetParam().fault);
    download();
    ASSERT_EQ(1, m_errors.size());
    // Only the beginning is compared, as some of the expected texts stop at a colon, after which
    // the details of the failure follow.
    EXPECT_TRUE(m_errors.first().first().toString().startsWith(GetParam().text))
        << m_errors.first().first().toString().toStdString();
    EXPECT_EQ(GetParam().methods, methods());
    EXPECT_FALSE(QFile::exists(target())) << "no partial or empty file stays";
    EXPECT_LT(m_server.streamedBytes(), kHttpReadAtMost) << "the client stopped reading";
}

// The limit of 524288 bytes is 512 KiB. HugeLength is refused on the length announced to the HEAD,
// so no GET follows; EndlessBody passes the HEAD and is cut off by counting what arrives.
INSTANTIATE_TEST_SUITE_P(Faults, HttpFailureTest,
    testing::Values(
        HttpFailure { "NotFound", CHttpStandIn::Fault::NotFound, { "HEAD" }, QStringLiteral("Url не найден") },
        HttpFailure {
            "ServerError", CHttpStandIn::Fault::ServerError, { "HEAD" }, QStringLiteral("Загрузка не удалась: ") },
        HttpFailure { "CloseMidBody", CHttpStandIn::Fault::CloseMidBody, { "HEAD", "GET" },
            QStringLiteral("Загрузка не удалась: ") },
        HttpFailure { "HugeLength", CHttpStandIn::Fault::HugeLength, { "HEAD" },
            QStringLiteral("Загрузка прервана: ответ больше 524288 байт.") },
        HttpFailure { "EndlessBody", CHttpStandIn::Fault::EndlessBody, { "HEAD", "GET" },
            QStringLiteral("Загрузка прервана: ответ больше 524288 байт.") },
        HttpFailure { "SilentHead", CHttpStandIn::Fault::Silent, { "HEAD" },
            QStringLiteral("Загрузка прервана: сервер не ответил за 60 с.") },
        HttpFailure { "SilentGet", CHttpStandIn::Fault::SilentGet, { "HEAD", "GET" },
            QStringLiteral("Загрузка прервана: сервер не ответил за 60 с.") }),
    [](testing::TestParamInfo<HttpFailure> const& a_info) { return a_info.param.name; });

TEST_F(HttpClientTest, AFileLeftPastTheLimitIsFetchedAnew)
{
    QFile left(target());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    // 600 KiB is 614400 bytes, past the limit of 524288. The old content must go entirely, so the
    // range asked for below starts at 0 and not at the file's size.
    left.write(QByteArray(600 * 1024, 'x'));
    left.close();
    download();
    ASSERT_EQ(1, m_complete.size());
    EXPECT_EQ(m_picture, fileBytes());
    EXPECT_EQ("bytes=0-1000", m_server.requests().last().header("Range"));
}

// A post that is cut off reports twice: an Error with the reason, and PostRecieved with an empty
// body, so that whoever waits for the answer still gets one.
TEST_F(HttpClientTest, APostsAnswerPastTheLimitOrItsDeadlineIsCutOff)
{
    struct Case
    {
        CHttpStandIn::Fault fault;
        QString error;
    };
    for (Case const& c : { Case { CHttpStandIn::Fault::HugeLength, "Загрузка прервана: ответ больше 524288 байт." },
             Case { CHttpStandIn::Fault::Silent, "Загрузка прервана: сервер не ответил за 60 с." } }) {
        SCOPED_TRACE(c.error.toStdString());
        // Made anew in each round so that its count starts at zero; m_errors belongs to the
        // fixture and is cleared instead.
        QSignalSpy answers(&m_http, &CHttp::PostRecieved);
        m_errors.clear();
        shortenDeadlinesFor(c.fault);
        m_server.setFault(c.fault);
        m_http.OnPost(QStringLiteral("http://%1/form").arg(m_server.address()), QStringLiteral("a=1"), 7);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }, 10000));
        // Restored here because this fixture, unlike HttpFailureTest, does not do it when it is
        // torn down.
        NZylNetwork::setTimeScale(1);
        EXPECT_EQ(QByteArray(), answers.first().last().toByteArray());
        // The error is not waited for, so it has to have come by the time the empty answer does.
        ASSERT_EQ(1, m_errors.size());
        EXPECT_EQ(c.error, m_errors.first().first().toString());
        EXPECT_LT(m_server.streamedBytes(), kHttpReadAtMost);
    }
}

TEST_F(HttpClientTest, PostsCarryTheCookiesEarlierAnswersSet)
{
    QSignalSpy answers(&m_http, &CHttp::PostRecieved);
    QString const url = QStringLiteral("http://%1/form?x=1").arg(m_server.address());
    // These go out with the answer to the next post, so the client can first send them with the
    // post after it. Each post therefore waits for the answer before it.
    m_server.setPostCookies({ "s=1" });
    m_http.OnPost(url, QStringLiteral("a=1"), 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }));
    // The number given to OnPost comes back with the answer and tells the caller which post it
    // belongs to.
    EXPECT_EQ(7, answers.first().first().toInt());
    EXPECT_EQ("ok", answers.first().last().toByteArray());
    m_server.setPostCookies({ "s=2; path=/", "t=x=y" });
    m_http.OnPost(url, QStringLiteral("a=2"), 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }));
    m_http.OnPost(url, QStringLiteral("a=3"), 9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }));

    QList<HttpRequest> const posts = m_server.requests();
    ASSERT_EQ(3, posts.size());
    EXPECT_EQ("", posts[0].header("Cookie"));
    EXPECT_EQ("s=1;", posts[1].header("Cookie"));
    // The new s replaces the old one in its place and its path is dropped. A value runs on past
    // further equals signs, so t keeps x=y.
    EXPECT_EQ("s=2;t=x=y;", posts[2].header("Cookie"));
    EXPECT_EQ("/form", posts[2].target) << "the query stays off a post";
    EXPECT_EQ("application/x-www-form-urlencoded", posts[2].header("Content-Type"));
    EXPECT_EQ("a=3", posts[2].body);
}

TEST(HttpCookiesTest, KeepsOneValuePerNameInFirstOrder)
{
    CHttpCookies cookies;
    EXPECT_EQ(QString(), cookies.header());
    // One cookie to a line. The second b takes over the first one's place with the value 3=4, a
    // loses its attributes, and the line without a name is skipped, which leaves b before a.
    cookies.take("b=1\na=2; Path=/; HttpOnly\n=nameless\nb=3=4");
    EXPECT_EQ(QStringLiteral("b=3=4;a=2;"), cookies.header());
}

// Two links: each file's callback in order, then the ready callback.
class DownloadPoolTest : public testing::Test
{
protected:
    // The pool takes plain functions and an opaque pointer, so these static members get the
    // fixture back by casting the pointer given to setCallbacks().
    static void onPoolReady(void* a_self)
    {
        static_cast<DownloadPoolTest*>(a_self)->m_heard << QStringLiteral("ready");
    }
    static void onPoolFile(QString const& a_path, void* a_self)
    {
        static_cast<DownloadPoolTest*>(a_self)->m_heard << QFileInfo(a_path).fileName();
    }

    CHttpStandIn m_server;
    QTemporaryDir m_folder;
    QStringList m_heard;
};

TEST_F(DownloadPoolTest, DownloadsItsLinksInTurnThenReportsReady)
{
    m_server.listen();
    m_server.setPicture(QStringLiteral("a@mail.ru"), httpPicture(10));
    m_server.setPicture(QStringLiteral("b@mail.ru"), httpPicture(20));
    CDownloadPool pool { QNetworkProxy(QNetworkProxy::NoProxy) };
    // The test does not create this subfolder; the pool has to.
    pool.setStoragePath(m_folder.filePath(QStringLiteral("store")));
    // Set before the first link is added, so that no callback can be missed.
    pool.setCallbacks(&onPoolReady, &onPoolFile, this);
    for (char const* address : { "a@mail.ru", "b@mail.ru" }) {
        pool.addLink(
            QStringLiteral("http://%1%2")
                .arg(m_server.address(), QString::fromLatin1(CHttpStandIn::picturePath(QLatin1String(address)))),
            QLatin1String(address));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_heard.contains(QStringLiteral("ready")); }, 10000))
        << m_heard.join(QLatin1Char(' ')).toStdString();
    // Ready is expected once, after the last file, and not each time a download ends.
    EXPECT_EQ((QStringList { "a@mail.ru", "b@mail.ru", "ready" }), m_heard);
    EXPECT_EQ(20, QFileInfo(m_folder.filePath(QStringLiteral("store/b@mail.ru"))).size());
    // The query has a slash of its own, so it has to be cut off before the last slash is looked
    // for; otherwise the name would come out as y.
    EXPECT_EQ(QStringLiteral("c.png"), CDownloadPool::GetFileNameByLink(QStringLiteral("http://h/a/b/c.png?x=/y")));
}

} // namespace
