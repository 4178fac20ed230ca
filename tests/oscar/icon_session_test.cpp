/*
 * Runs picture requests and uploads through a whole signed-on session, with m_bos as the main
 * server and m_icons as the icon server. A request first makes the client ask the main server for
 * a service connection, then travels over that connection, and its end reaches the account as
 * onSuccess or onError with the request's cookie. The tests read the account's recorded calls and
 * the frames both servers received. Those records keep growing, so a test calls take() or
 * remembers a count before the step it examines.
 */
#include "oscar/fakes/onlinesession.h"
#include "support/qt_printers.h"

#include "oscaravatarconnection.h"
#include <zyl/network/timescale.h>

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::BosServer;
using sandbox::oscar::Fault;
using sandbox::oscar::ListItem;
using sandbox::oscar::ReceivedFrame;
using sandbox::oscar::Snac;
using sandbox::oscar::Trigger;

namespace {

class IconSessionTest : public OnlineSessionTest
{
protected:
    // Waits until the account has heard the end of every cookie.
    bool waitForEnds(QList<quint64> const& a_cookies)
    {
        // Either outcome counts as an end; the caller finds out which one from iconReports(). The
        // bracket or comma after the number keeps cookie 3 from being taken for 31.
        return waitFor([&] {
            for (quint64 const cookie : a_cookies) {
                if (!heard(QStringLiteral("onSuccess(%1)").arg(cookie))
                    && !heard(QStringLiteral("onError(%1,").arg(cookie)))
                    return false;
            }
            return true;
        });
    }

    // The account's reports of a_cookies' ends and of pictures, in order.
    QStringList iconReports() const
    {
        // Contact updates without an icon and all other calls are left out, so unrelated traffic
        // cannot disturb the exact comparisons. For pictures the contact's name is kept, for ends
        // the whole call text.
        QStringList reports;
        for (AccountCall const& call : m_account.calls) {
            if (call.name == QLatin1String("onSuccess") || call.name == QLatin1String("onError"))
                reports << call.text();
            else if (call.name == QLatin1String("onContactUpdated")
                && call.arguments.value(1).toHash().contains(PROPERTIES::Icon))
                reports << QStringLiteral("picture of ") + call.arguments.value(0).toString();
        }
        return reports;
    }

    // Counts from the beginning of the session, so a test that repeats its steps has to compare
    // with an earlier count.
    int serviceRequests() const { return bosSnacs(0x0001).count(QStringLiteral("01/04")); }

    // The avatar connection is a Qt child of the protocol until it goes.
    bool avatarConnectionGone() const
    {
        return waitFor([&] { return m_icq->findChildren<COscarAvatarConnection*>().isEmpty(); });
    }

    // The next icon request closes the service connection, and the avatar connection goes.
    bool closeAfterNext(quint64 a_cookie)
    {
        // The limit must be set before the request goes out. The end of the request is awaited
        // first, then the disappearance of the connection; if the first wait fails, the second is
        // not tried. Setting 0 afterwards lets the next service connection stay open.
        m_icons.setCloseAfterRequests(1);
        m_account.connection->requestAvatar(QStringLiteral("10005"), a_cookie);
        bool const gone = waitForEnds({ a_cookie }) && avatarConnectionGone();
        m_icons.setCloseAfterRequests(0);
        return gone;
    }

    // The channel and SNAC of each frame the icon server received, with the
    // body size: "1", "01/17 8".
    QStringList iconFrames() const
    {
        QStringList frames;
        for (ReceivedFrame const& frame : m_icons.received()) {
            // Channel 2 frames show family and subtype as two hex digits each and the body size in
            // decimal; other frames show their channel number alone.
            frames << (frame.channel != 2 ? QString::number(frame.channel)
                                          : QStringLiteral("%1/%2 %3")
                                                .arg(frame.snac.family, 2, 16, QLatin1Char('0'))
                                                .arg(frame.snac.subtype, 2, 16, QLatin1Char('0'))
                                                .arg(frame.snac.body.size()));
        }
        return frames;
    }
};

TEST_F(IconSessionTest, APictureComesOverTheServiceConnection)
{
    ASSERT_TRUE(goOnline());
    // Drops the calls recorded during sign-on, so that the lists below begin with this request.
    m_account.take();
    m_account.connection->requestAvatar(QStringLiteral("10005"), 11);
    ASSERT_TRUE(waitForEnds({ 11 }));

    QList<Snac> const requests = m_bos.receivedSnacs(0x0001);
    // last() needs a non-empty list, hence the ASSERT.
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(0x0004, requests.last().subtype);
    // The service asked for is named by its family, 0x0010, the one the icon SNACs belong to.
    EXPECT_EQ(QByteArray::fromHex("0010"), requests.last().body);
    // The whole set-up comes before the picture request. The versions take 8 bytes and the ready
    // list 16, two families each; the request's 27 are a length byte, five digits, five fixed
    // bytes and a hash of 16.
    EXPECT_EQ((QStringList { "1", "01/17 8", "01/06 0", "01/08 10", "01/02 16", "10/06 27" }), iconFrames());
    // The picture is reported before the success, so the account already has it when its request
    // ends.
    EXPECT_EQ((QStringList { "picture of 10005", "onSuccess(11)" }), iconReports());
    EXPECT_EQ(kPicture, m_account.calls.first().arguments.value(1).toHash().value(PROPERTIES::Icon).toByteArray());
    EXPECT_EQ(QVariant(0), m_account.calls.first().arguments.value(2));
}

TEST_F(IconSessionTest, RequestsWaitTheirTurnAndAClosedServiceIsOpenedAgain)
{
    ASSERT_TRUE(goOnline());
    m_account.take();
    // All three are issued without waiting, so the later ones have to queue while the service
    // connection is still being set up.
    for (quint64 const cookie : { 21, 22, 23 })
        m_account.connection->requestAvatar(QStringLiteral("10005"), cookie);
    ASSERT_TRUE(waitForEnds({ 21, 22, 23 }));
    EXPECT_EQ((QStringList { "picture of 10005", "onSuccess(21)", "picture of 10005", "onSuccess(22)",
                  "picture of 10005", "onSuccess(23)" }),
        iconReports());
    // One service request and one connection serve the whole queue.
    EXPECT_EQ(1, serviceRequests());
    EXPECT_EQ(1, m_icons.received().last().connection);

    m_account.take();
    // Request 24 still goes over the first connection, which closes after answering it. Request 25
    // then finds no connection and has to ask for a second service, so both counts below become 2.
    ASSERT_TRUE(closeAfterNext(24));
    m_account.connection->requestAvatar(QStringLiteral("10005"), 25);
    ASSERT_TRUE(waitForEnds({ 25 }));
    EXPECT_EQ(
        (QStringList { "picture of 10005", "onSuccess(24)", "picture of 10005", "onSuccess(25)" }), iconReports());
    EXPECT_EQ(2, serviceRequests());
    EXPECT_EQ(2, m_icons.received().last().connection);
}

TEST_F(IconSessionTest, GoingOfflineClosesTheServiceConnection)
{
    ASSERT_TRUE(goOnline());
    m_account.connection->requestAvatar(QStringLiteral("10005"), 31);
    ASSERT_TRUE(waitForEnds({ 31 }));
    ASSERT_EQ(1, m_icons.connectionCount());

    m_account.connection->setStatus(ContactStatus::Offline, 32);
    ASSERT_TRUE(waitFor([&] { return m_account.connection->state() == csDisconnected; }));
    // The icon server may notice the closing later than the account reports its state, so this is
    // awaited as well.
    EXPECT_TRUE(waitFor([&] { return m_icons.connectionCount() == 0; }));
    EXPECT_TRUE(avatarConnectionGone());
}

TEST_F(IconSessionTest, AFailedServiceFailsEveryQueuedRequest)
{
    ASSERT_TRUE(goOnline());
    struct Case
    {
        char const* name;
        // The cases break different things through lambdas that capture the fixture, which a plain
        // function pointer could not hold.
        std::function<void()> arrange;
    };
    // The first two cases break the answer to the service request 01/04, the next two make that
    // answer unusable, and the last gives a good answer but leaves the channel 1 frame on the icon
    // server without a reply.
    Case const cases[] = {
        { "an error reply",
            [&] {
                m_bos.setFault(Trigger::snac(0x0001, 0x0004), { Fault::ErrorReply, 0 });
            } },
        { "no reply",
            [&] {
                m_bos.setFault(Trigger::snac(0x0001, 0x0004), { Fault::Silent, 0 });
            } },
        { "no cookie", [&] { m_bos.setServiceReply(BosServer::ServiceReply::NoCookie); } },
        { "no address", [&] { m_bos.setServiceReply(BosServer::ServiceReply::NoAddress); } },
        { "a silent icon server",
            [&] {
                m_icons.setFault(Trigger::frame(1), { Fault::Silent, 0 });
            } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        item.arrange();
        // The service's time-outs pass at once; the set-up that follows has its own pace.
        setTimeScale(0.01);
        m_account.take();
        // Every round adds to the same session's count, so the expected numbers are relative to
        // this one.
        int const before = serviceRequests();
        // A service connection left from the round before would carry the requests and the fault
        // would never be met. That is why each round also ends with closeAfterNext.
        ASSERT_TRUE(avatarConnectionGone());
        m_account.connection->requestAvatar(QStringLiteral("10005"), 31);
        m_account.connection->requestAvatar(QStringLiteral("10005"), 32);
        ASSERT_TRUE(waitForEnds({ 31, 32 }));
        // Both requests end with code 16 after a single service request: the failure empties the
        // queue, and the second request does not start an attempt of its own.
        EXPECT_EQ((QStringList { "onError(31, 16)", "onError(32, 16)" }), iconReports());
        EXPECT_EQ(before + 1, serviceRequests());

        // Normal time and healthy servers return before the recovery is tried. Everything is reset
        // in each round, whichever server the case has changed.
        setTimeScale(1);
        m_bos.clearFaults();
        m_icons.clearFaults();
        m_bos.setServiceReply(BosServer::ServiceReply::Plain);
        m_account.take();
        ASSERT_TRUE(closeAfterNext(33));
        EXPECT_EQ((QStringList { "picture of 10005", "onSuccess(33)" }), iconReports());
        // One service request for the failed attempt and one for the recovery.
        EXPECT_EQ(before + 2, serviceRequests());
    }
}

TEST_F(IconSessionTest, RepliesThatDoNotServeTheRequestFailIt)
{
    // Set before signing on, so every service connection in this test is opened from an address
    // that includes a port.
    m_bos.setServiceReply(BosServer::ServiceReply::HostWithPort);
    ASSERT_TRUE(goOnline());
    m_account.take();
    // 100002's hash is unknown: the request fails when its turn comes, and the next one goes out.
    m_account.connection->requestAvatar(QStringLiteral("100002"), 41);
    m_account.connection->requestAvatar(QStringLiteral("10005"), 42);
    ASSERT_TRUE(waitForEnds({ 41, 42 }));
    EXPECT_EQ((QStringList { "onError(41, 16)", "picture of 10005", "onSuccess(42)" }), iconReports());
    // The failed request never reached the icon server; the list holds the one for 10005 alone.
    EXPECT_EQ(QStringList { "10/06 10005" }, m_icons.iconRequests());

    struct Case
    {
        char const* name;
        char const* named;
        QStringList reports;
    };
    // The reply's name is compared with the requested one without regard to spaces: "100 05"
    // passes for 10005, while 10006 does not. The picture is then reported under the name as the
    // reply spells it.
    Case const cases[] = {
        { "another person", "10006", { "onError(43, 16)" } },
        { "the same person spaced", "100 05", { "picture of 100 05", "onSuccess(43)" } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        m_icons.setReplyUin(QString::fromLatin1(item.named));
        m_account.take();
        m_account.connection->requestAvatar(QStringLiteral("10005"), 43);
        ASSERT_TRUE(waitForEnds({ 43 }));
        EXPECT_EQ(item.reports, iconReports());
    }
}

TEST_F(IconSessionTest, TheOwnPictureIsListedUploadedAndAnnounced)
{
    ASSERT_TRUE(goOnline());
    m_account.take();
    QByteArray const picture(3000, 'q');
    QByteArray const digest = QCryptographicHash::hash(picture, QCryptographicHash::Md5);
    // Taken before the upload, so the announcement can be recognised as exactly one more 01/1E.
    int const statuses = bosSnacs(0x0001).count(QStringLiteral("01/1E"));
    // The MD5 digest is returned at once, while the list edit and the upload are still to come.
    EXPECT_EQ(QVariant(digest), m_account.connection->saveMyAvatar(picture, 51));
    ASSERT_TRUE(waitForEnds({ 51 }));
    EXPECT_EQ((QStringList { "picture of 100001", "onSuccess(51)" }), iconReports());

    QList<Snac> const edits = m_bos.receivedSnacs(0x0013);
    ASSERT_FALSE(edits.isEmpty());
    // The picture is listed as an item of the contact list: group 0, type 0x0014, named "1". Its
    // TLV 0x00D5 holds 01, the digest's length 10 (16 bytes) and the digest.
    EXPECT_EQ(0x0008, edits.last().subtype);
    QList<ListItem> const items = BosServer::readItems(edits.last().body);
    ASSERT_EQ(1, items.size());
    EXPECT_EQ(QStringLiteral("1"), items.first().name);
    EXPECT_EQ(0, items.first().groupId);
    EXPECT_EQ(0x0014, items.first().type);
    EXPECT_EQ(QByteArray::fromHex("0110") + digest, items.first().tlvs.value(0x00D5));
    // Both checks are needed, because value() also gives an empty array for a TLV that is absent.
    EXPECT_TRUE(items.first().tlvs.contains(0x0131));
    EXPECT_TRUE(items.first().tlvs.value(0x0131).isEmpty());
    QList<Snac> const uploads = m_icons.receivedSnacs(0x0010);
    ASSERT_EQ(1, uploads.size());
    // A two-byte 1, then the size: 0bb8 is 3000.
    EXPECT_EQ(QByteArray::fromHex("00010bb8"), uploads.first().body.left(4));
    // The announcement may reach the main server after the account has heard of the success, so it
    // is awaited.
    ASSERT_TRUE(waitFor([&] { return bosSnacs(0x0001).count(QStringLiteral("01/1E")) == statuses + 1; }));
    EXPECT_EQ(picture, m_world.user(QStringLiteral("100001"))->picture);
}

TEST_F(IconSessionTest, AnUploadWhoseListEditFailsLeavesTheQueue)
{
    ASSERT_TRUE(goOnline());
    // The main server now answers list edits with a failure code, so the upload fails at its first
    // step.
    m_bos.setEditResult(0x000A);
    m_account.take();
    m_account.connection->saveMyAvatar(QByteArray(100, 'u'), 54);
    ASSERT_TRUE(waitForEnds({ 54 }));
    // A failed upload left at the head of the queue would block this request.
    m_account.connection->requestAvatar(QStringLiteral("10005"), 55);
    ASSERT_TRUE(waitForEnds({ 55 }));
    EXPECT_EQ((QStringList { "onError(54, 16)", "picture of 10005", "onSuccess(55)" }), iconReports());
    EXPECT_EQ(QStringList { "10/06 10005" }, m_icons.iconRequests());
}

TEST_F(IconSessionTest, AnUploadTheServerRefusesOrThatCannotFitFails)
{
    ASSERT_TRUE(goOnline());
    // Here the list edit succeeds and the icon server itself turns the upload down.
    m_icons.setFault(Trigger::snac(0x0010, 0x0002), { Fault::ErrorReply, 0 });
    m_account.take();
    int const statuses = bosSnacs(0x0001).count(QStringLiteral("01/1E"));
    m_account.connection->saveMyAvatar(QByteArray(3000, 'r'), 52);
    ASSERT_TRUE(waitForEnds({ 52 }));
    EXPECT_EQ(QStringList { "onError(52, 16)" }, iconReports());

    m_account.take();
    // Counted after the first failure, whose list edit and service request are already included.
    int const edits = m_bos.receivedSnacs(0x0013).size();
    int const services = serviceRequests();
    // 70000 bytes are more than the upload's two-byte size can express (65535). The attempt has to
    // end before anything is sent: no list edit and no service request follow.
    m_account.connection->saveMyAvatar(QByteArray(70000, 's'), 53);
    ASSERT_TRUE(waitForEnds({ 53 }));
    EXPECT_EQ(QStringList { "onError(53, 16)" }, iconReports());
    EXPECT_EQ(edits, m_bos.receivedSnacs(0x0013).size());
    EXPECT_EQ(services, serviceRequests());
    // Compared with the count from before both attempts: neither failed picture was announced.
    EXPECT_EQ(statuses, bosSnacs(0x0001).count(QStringLiteral("01/1E")));
}

} // namespace
