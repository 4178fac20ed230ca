/*
 * Uploads a buddy picture through the icon server and checks who hears about it. A signed-on
 * client asks the BOS server for the service with 01/04 and gets a 01/05 redirect holding a host
 * and a cookie, which a second client presents to the icon server. The BOS server, the icon server
 * and the tests share one world, so the stored picture can be read straight from it. Asking for a
 * different service must bring an error instead.
 */
#include "sandbox/oscar/standintest.h"
#include "support/qt_printers.h"

#include "coders/blobsnaccoder.h"
#include "coders/fixedbodycoders.h"
#include "coders/iconcoders.h"
#include "iconserver.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using Packet = CStandInClient::Packet;

class IconServiceTest : public StandInTest
{
protected:
    IconServiceTest()
        : m_icons(m_world)
    {
        // A fatal ASSERT returns from its function and cannot be used in a constructor, so a
        // failed listen is recorded and construction goes on.
        EXPECT_TRUE(m_icons.listenOnFreeLoopback());
        m_bos.setIconServer(&m_icons);
    }

    sandbox::oscar::IconServer m_icons;
};

TEST_F(IconServiceTest, AnUploadReachesTheWatchersOfItsOwner)
{
    std::unique_ptr<CStandInClient> const alice = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    std::unique_ptr<CStandInClient> const bob = signedOn(QStringLiteral("100002"), QStringLiteral("12345678"));
    ASSERT_TRUE(alice && bob);
    // Both sign-ons must have been answered before the upload, since alice has to be online to
    // hear of it.
    ASSERT_TRUE(alice->waitForSnac(0x0001, 0x0003));
    ASSERT_TRUE(bob->waitForSnac(0x0001, 0x0003));

    bob->write<CRequestServiceCoder>(*bob->packet(2, 0x0001, 0x0004, 3));
    std::unique_ptr<Packet> const redirect = bob->waitForSnac(0x0001, 0x0005);
    ASSERT_TRUE(redirect);
    EXPECT_EQ(3u, redirect->value<_SNAC_HEADER>(NValues::SnacHeader).requestId);
    QString const host = redirect->value<QString>(NValues::ServerAddress);
    EXPECT_EQ(m_icons.host(), host);

    CStandInClient icons;
    // The redirect is compared with the bare host, so the port is added here.
    ASSERT_TRUE(icons.connectTo(QStringLiteral("%1:5190").arg(host)));
    icons.signOn(redirect->value<QByteArray>(NValues::Cookie));
    ASSERT_TRUE(icons.waitForSnac(0x0001, 0x0003));
    std::unique_ptr<Packet> const upload = icons.packet(2, 0x0010, 0x0002, 4);
    upload->appendValue(QByteArray("picture"), NValues::Data);
    icons.write<CUploadAvatarCoder>(*upload);
    // The picture is looked up in the world only after 10/03 has confirmed the upload.
    ASSERT_TRUE(icons.waitForSnac(0x0010, 0x0003));

    EXPECT_EQ(QByteArray("picture"), m_world.user(QStringLiteral("100002"))->picture);
    // 100001 lists 100002; nobody lists 100001.
    EXPECT_TRUE(alice->waitForSnac(0x0003, 0x000B));

    // A cookie serves once.
    CStandInClient again;
    ASSERT_TRUE(again.connectTo(QStringLiteral("%1:5190").arg(host)));
    again.signOn(redirect->value<QByteArray>(NValues::Cookie));
    EXPECT_TRUE(again.waitForDisconnect());
}

TEST_F(IconServiceTest, OnlyTheIconServiceIsOffered)
{
    std::unique_ptr<CStandInClient> const bob = signedOn(QStringLiteral("100002"), QStringLiteral("12345678"));
    ASSERT_TRUE(bob);
    std::unique_ptr<Packet> const request = bob->packet(2, 0x0001, 0x0004, 5);
    // The two bytes form the big-endian number 0x0018, put in the request in place of what
    // CRequestServiceCoder writes.
    request->appendValue(QByteArray::fromHex("0018"), NValues::Data);
    bob->write<CBlobSnacCoder>(*request);
    std::unique_ptr<Packet> const refusal = bob->waitForSnac(0x0001, 0x0001);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(5u, refusal->value<_SNAC_HEADER>(NValues::SnacHeader).requestId);
}

} // namespace
