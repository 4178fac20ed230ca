#include "httpstandin.h"
#include "support/event_wait.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using NSandbox::NHttp::CHttpStandIn;

namespace {

// Raw HTTP exchanges with the picture stand-in.
class HttpStandInTest : public testing::Test
{
protected:
    HttpStandInTest()
    {
        m_server.listen();
        m_server.setPicture(QStringLiteral("ann@mail.ru"), "0123456789");
    }

    // The whole answer to one request, read until the server has sent
    // a_size bytes.
    QByteArray exchange(QByteArray const& a_request, int a_size)
    {
        // Every call opens a connection of its own. The wait needs a_size because nothing here
        // parses the answer; callers pass the length of the text they expect.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, m_server.port());
        EXPECT_TRUE(client.waitForConnected(5000));
        client.write(a_request);
        QByteArray answer;
        EXPECT_TRUE(eventWait::until([&] {
            answer += client.readAll();
            return answer.size() >= a_size;
        }));
        return answer;
    }

    CHttpStandIn m_server;
};

TEST_F(HttpStandInTest, AnswersRangesAndRecordsEveryRequest)
{
    // The picture has ten bytes, 0 to 9, so the range 4-100 is cut to 4-9 and yields the six bytes
    // 456789. HEAD states the length 10 but sends no body, and an unknown user gets a 404 with a
    // 15-byte text.
    struct
    {
        char const* request;
        QByteArray answer;
    } const cases[] = {
        { "GET /mail/ann/_mrimavatar HTTP/1.1\r\nHost: x\r\nRange: bytes=4-100\r\n\r\n",
            "HTTP/1.1 206 Partial Content\r\nContent-Type: image/jpeg\r\nContent-Range: bytes 4-9/10\r\n"
            "Content-Length: 6\r\n\r\n456789" },
        { "HEAD /mail/ann/_mrimavatar HTTP/1.1\r\n\r\n",
            "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 10\r\n\r\n" },
        { "GET /mail/bob/_mrimavatar HTTP/1.1\r\n\r\n",
            "HTTP/1.1 404 Not Found\r\nContent-Length: 15\r\n\r\nno such picture" },
    };
    for (auto const& each : cases)
        EXPECT_EQ(each.answer, exchange(each.request, each.answer.size())) << each.request;
    ASSERT_EQ(3, m_server.requests().size());
    EXPECT_EQ("GET", m_server.requests().first().method);
    EXPECT_EQ("/mail/ann/_mrimavatar", m_server.requests().first().target);
    // The name was sent as "Range"; the recorded request is asked for it in lower case.
    EXPECT_EQ("bytes=4-100", m_server.requests().first().header("range"));
}

TEST_F(HttpStandInTest, FaultsShapeTheAnswer)
{
    // With this fault the server answers 200 and all ten bytes, although the request asks for 4-9.
    m_server.setFault(CHttpStandIn::Fault::IgnoreRange);
    QByteArray const whole = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 10\r\n\r\n0123456789";
    EXPECT_EQ(whole, exchange("GET /mail/ann/_mrimavatar HTTP/1.1\r\nRange: bytes=4-9\r\n\r\n", whole.size()));
    m_server.setFault(CHttpStandIn::Fault::None);
    m_server.setRedirect("/old", "/mail/ann/_mrimavatar");
    QByteArray const moved = "HTTP/1.1 302 Found\r\nLocation: /mail/ann/_mrimavatar\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(moved, exchange("GET /old HTTP/1.1\r\n\r\n", moved.size()));
    m_server.setPostCookies({ "s=1; path=/" });
    QByteArray const posted = "HTTP/1.1 200 OK\r\nSet-Cookie: s=1; path=/\r\nContent-Length: 2\r\n\r\nok";
    EXPECT_EQ(posted, exchange("POST /f HTTP/1.1\r\nContent-Length: 3\r\n\r\na=1", posted.size()));
    EXPECT_EQ("a=1", m_server.requests().last().body);
}

} // namespace
