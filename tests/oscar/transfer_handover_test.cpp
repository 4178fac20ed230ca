/*
 * Checks how a session hands file transfers to a replaceable factory and then routes rendezvous
 * packets to them. The fixture installs a factory that makes counting fakes and keeps guarded
 * pointers to them in `made`. Each test signs on, then feeds hand-built packets to the connection
 * or calls sendFiles, and compares the transfers made with the onRequest calls the account
 * recorded.
 */
#include "oscar/fakes/oscarsession.h"
#include "support/qt_printers.h"

#include "filetransferrequest.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

namespace {

// A transfer that counts the rendezvous packets it is given; an outgoing
// one registers itself once accepted, as the real one does.
class CFakeTransfer : public CFileTransferRequest
{
public:
    CFakeTransfer(COscarConnection* a_session, RequestType a_type, QString const& a_peer, quint64 a_cookie)
        : CFileTransferRequest(a_session, a_type, a_peer)
        , m_session(a_session)
        , m_cookie(a_cookie)
    {
    }

    quint64 cookie() const override { return m_cookie; }
    void setFiles(QStringList const& a_files) override { files = a_files; }
    void onResponse(OscarPacket*) override { ++responses; }
    void accept(QString const&) override
    {
        // This overload takes the transfer itself, where rendezvous() below uses the one that
        // takes a packet. Registration is what lets a later packet with the transfer's cookie find
        // it.
        if (type() == OutgoingFiles)
            m_session->onFileTransfer(this);
    }

    QStringList files;
    int responses = 0;

private:
    COscarConnection* m_session;
    quint64 m_cookie;
};

class TransferHandoverTest : public OscarSessionTest
{
protected:
    TransferHandoverTest()
    {
        // Both lambdas capture this, so the factory must not outlive the fixture: the destructor
        // puts the default back.
        FileTransferFactory factory;
        factory.incoming = [this](QString const& a_uin, COscarConnection* a_session, OscarPacket* a_packet) {
            auto* const transfer = new CFakeTransfer(
                a_session, IConnectionRequest::IncomingFiles, a_uin, a_packet->value<quint64>(NValues::Cookie));
            made << transfer;
            return transfer;
        };
        factory.outgoing = [this](QString const& a_uin, COscarConnection* a_session) {
            // No packet exists yet for an outgoing transfer, so it gets the fixed cookie 0x99, by
            // which the sending test addresses it later.
            auto* const transfer = new CFakeTransfer(a_session, IConnectionRequest::OutgoingFiles, a_uin, 0x99);
            made << transfer;
            return transfer;
        };
        setFileTransferFactory(factory);
    }

    ~TransferHandoverTest() override { setFileTransferFactory(defaultFileTransferFactory()); }

    // A rendezvous packet of a_from with a_cookie and request number a_number.
    void rendezvous(quint64 a_cookie, unsigned short a_number, QString const& a_from)
    {
        // The packet lives on the stack and is gone when this returns; the fake only counts it and
        // keeps no pointer.
        OscarPacket packet;
        packet.appendValue(a_cookie, NValues::Cookie);
        packet.appendValue(a_number, NValues::RequestCode);
        packet.appendValue(a_from, NValues::Uin);
        m_connection->onFileTransfer(&packet);
    }

    int offers() const { return m_account.texts().filter(QStringLiteral("onRequest")).size(); }

    // An entry turns null when its transfer is deleted, which is how the tests see that the
    // session freed one. The list itself never shrinks, so its size counts the transfers ever
    // made.
    QList<QPointer<CFakeTransfer>> made;
};

TEST_F(TransferHandoverTest, RendezvousPacketsReachTheirTransferFromItsPeerOnly)
{
    ASSERT_TRUE(signOn());
    // Number 1 with an unknown cookie makes a transfer, and the same packet is also its first
    // response, hence 1 below.
    rendezvous(0x77, 1, QStringLiteral("100002"));
    ASSERT_EQ(1, made.size());
    EXPECT_EQ(IConnectionRequest::IncomingFiles, made.first()->type());
    EXPECT_EQ(1, made.first()->responses);
    EXPECT_EQ(1, offers());

    // Neither packet has an effect: 0x78 is unknown but number 2 opens nothing, and 0x77 is known
    // but belongs to 100002, not 100003.
    rendezvous(0x78, 2, QStringLiteral("100002"));
    rendezvous(0x77, 1, QStringLiteral("100003"));
    EXPECT_EQ(1, made.size());
    EXPECT_EQ(1, made.first()->responses);
    rendezvous(0x77, 3, QStringLiteral("100002"));
    EXPECT_EQ(2, made.first()->responses);
    EXPECT_EQ(1, offers());

    // A transfer that goes leaves the table: its cookie is new again.
    delete made.first().data();
    rendezvous(0x77, 1, QStringLiteral("100002"));
    EXPECT_EQ(2, made.size());
    EXPECT_EQ(2, offers());
}

TEST_F(TransferHandoverTest, SendingFilesOffersAnOutgoingTransfer)
{
    ASSERT_TRUE(signOn());
    QStringList const files = { QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b") };
    m_account.connection->sendFiles(QStringLiteral("100002"), files);
    ASSERT_EQ(1, made.size());
    EXPECT_EQ(IConnectionRequest::OutgoingFiles, made.first()->type());
    EXPECT_EQ(files, made.first()->files);
    EXPECT_EQ(1, offers());
    rendezvous(0x99, 2, QStringLiteral("100002"));
    EXPECT_EQ(1, made.first()->responses);
}

TEST_F(TransferHandoverTest, TheBosSocketDroppingFreesTheOpenTransfers)
{
    ASSERT_TRUE(signOn());
    // One transfer of each direction is open when the socket drops: index 0 is incoming, index 1
    // outgoing.
    rendezvous(0x77, 1, QStringLiteral("100002"));
    m_account.connection->sendFiles(QStringLiteral("100002"), {});
    ASSERT_EQ(2, made.size());
    m_connection->socket()->abort();
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStateChanged(1")); }));
    EXPECT_TRUE(made.at(0).isNull());
    EXPECT_TRUE(made.at(1).isNull());
    // Number 2 starts no transfer, and the freed one must be out of the table, or this packet
    // would be handed to a deleted object.
    rendezvous(0x77, 2, QStringLiteral("100002"));
    EXPECT_EQ(2, made.size());
}

TEST_F(TransferHandoverTest, WithoutTheFileTransferCodeNothingIsOffered)
{
    ASSERT_TRUE(signOn());
    // An empty factory holds neither function, so an offer and a sendFiles call both have nothing
    // to make a transfer with.
    setFileTransferFactory({});
    rendezvous(0x77, 1, QStringLiteral("100002"));
    m_account.connection->sendFiles(QStringLiteral("100002"), { QStringLiteral("/tmp/a") });
    EXPECT_EQ(0, offers());

    CFakeTransfer transfer(m_connection, IConnectionRequest::OutgoingFiles, QStringLiteral("100002"), 1);
    CQuery* const parameters = m_connection->sendTransferParams(&transfer);
    EXPECT_EQ(&transfer, parameters->parent());
    bool failed = false;
    // Connected before launch(), because the failure is reported during that call and no event
    // loop runs here.
    QObject::connect(parameters, &CQuery::failed, [&] { failed = true; });
    parameters->launch();
    EXPECT_TRUE(failed);
    EXPECT_EQ(NErrors::NoImplement, parameters->lastError());
}

} // namespace
