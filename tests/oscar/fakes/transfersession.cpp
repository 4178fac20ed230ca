/*
 * Puts two accounts online against shared login, BOS and proxy servers and follows the file
 * transfers between them. Every request an account is offered gets a TransferWatch at that moment,
 * which records its signals. Tests bring the parties online, start a transfer with sendFromAnn(),
 * and pick up the other side's watch with offered(). The files live in a temporary folder that
 * belongs to the fixture.
 */
#include "oscar/fakes/transfersession.h"

#include "oscaricqprotocol.h"
#include "support/event_wait.h"
#include <zyl/network/timescale.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::ListItem;
using sandbox::oscar::User;
using sandbox::oscar::World;

namespace {

// Each account has the other in its list, in group 1 "General".
World transferWorld()
{
    World world;
    User ann { TransferSessionTest::kAnn, QStringLiteral("secret1"), QStringLiteral("Ann"), false, {} };
    ann.list << ListItem { QStringLiteral("General"), 1, 0, 1, {} }
             << ListItem { TransferSessionTest::kBob, 1, 2, 0, {} };
    User bob { TransferSessionTest::kBob, QStringLiteral("secret2"), QStringLiteral("Bob"), false, {} };
    bob.list << ListItem { QStringLiteral("General"), 1, 0, 1, {} }
             << ListItem { TransferSessionTest::kAnn, 1, 2, 0, {} };
    world.addUser(ann);
    world.addUser(bob);
    return world;
}

// Watches the request as the kernel does, from the moment it is offered.
std::unique_ptr<TransferWatch> watchTransfer(IConnectionRequest* a_request)
{
    auto watch = std::make_unique<TransferWatch>();
    // The handlers keep this raw address. It stays valid when the unique_ptr is moved into the
    // party's list, because only the owner changes.
    TransferWatch* const made = watch.get();
    made->request = qobject_cast<CFileTransferRequest*>(a_request->getQObject());
    // A request that is not a file transfer still yields a watch, with a null request and no
    // handlers. The positions in watches therefore match the order of the onRequest calls.
    if (!made->request)
        return watch;
    QObject::connect(made->request, &CBaseRequest::complete, [made] { made->completed = true; });
    QObject::connect(made->request, &CFileTransferRequest::failed, [made] { made->failed = true; });
    QObject::connect(made->request, &CFileTransferRequest::progress,
        [made](QString const&, quint64, quint64, quint64 a_totalDone, quint64 a_totalSize) {
            // Each report overwrites the one before, so the watch holds the totals of the latest
            // progress signal.
            made->lastTotalDone = a_totalDone;
            made->lastTotalSize = a_totalSize;
        });
    return watch;
}

} // namespace

QString const TransferSessionTest::kAnn = QStringLiteral("100001");
QString const TransferSessionTest::kBob = QStringLiteral("100002");

TransferSessionTest::TransferSessionTest()
    : m_world(transferWorld())
    , m_login(m_world)
    , m_bos(m_world, m_login)
    , m_icq(new COscarIcqProtocol(&m_plugin))
{
    EXPECT_TRUE(m_login.listen());
    EXPECT_TRUE(m_bos.listen());
    // The proxy and login server listen before the parties are set up, because their address and
    // port are copied into the account settings below.
    EXPECT_TRUE(m_proxy.listenOnFreeLoopback());
    EXPECT_TRUE(m_dir.isValid());
    m_login.setBosAddress(m_bos.address());
    m_plugin.registerProtocol(m_icq);
    for (auto const& [uin, password] :
        { std::pair { kAnn, QStringLiteral("secret1") }, std::pair { kBob, QStringLiteral("secret2") } }) {
        auto party = std::make_unique<TransferParty>();
        party->account.accountUin = uin;
        party->account.accountPassword = password;
        party->account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        party->account.settingValues.insert(QStringLiteral("port"), m_login.port());
        party->account.settingValues.insert(QStringLiteral("fileProxyHost"), m_proxy.address().toString());
        party->connection = new COscarConnection(&party->account, m_icq);
        party->account.connection = party->connection;
        // The hook needs the party's address, which moving the unique_ptr into m_parties does not
        // change.
        TransferParty* const watched = party.get();
        // Runs inside the account's handling of onRequest, so the watch is connected before the
        // request can go on to signal anything through the event loop.
        party->account.afterCall = [watched](AccountCall const& a_call) {
            if (a_call.name == QLatin1String("onRequest"))
                watched->watches.push_back(watchTransfer(watched->account.requests.last()));
        };
        m_parties.push_back(std::move(party));
    }
    // Ann comes first in the list above, so index 0 is hers and index 1 is Bob's.
    m_ann = m_parties.at(0).get();
    m_bob = m_parties.at(1).get();
}

TransferSessionTest::~TransferSessionTest()
{
    // Connections are raw pointers and are deleted here while the accounts, watches and servers
    // still exist. The posted events and deferred deletes that follow must also run before the
    // members go, since handlers write into the watches.
    for (auto& party : m_parties)
        delete party->connection;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setTimeScale(1);
}

bool TransferSessionTest::waitFor(std::function<bool()> const& a_condition)
{
    return eventWait::until(a_condition);
}

bool TransferSessionTest::goOnline(TransferParty* a_party)
{
    a_party->connection->setStatus(ContactStatus::Online, 1);
    User const* const user = m_world.user(a_party->account.accountUin);
    // Both sides have to agree: the client reports csConnected and the server has marked the user
    // online. Without the second, a message to that user could be sent too early.
    return waitFor([&] { return a_party->connection->state() == csConnected && user->online; });
}

QString TransferSessionTest::folder(QString const& a_relative)
{
    QString const path = m_dir.filePath(a_relative);
    QDir().mkpath(path);
    return path;
}

QString TransferSessionTest::writeFile(QString const& a_relative, QByteArray const& a_content)
{
    QString const path = m_dir.filePath(a_relative);
    // The parent folders are made first, because opening a file for writing does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed when it goes out of scope, so the content is written out by the time the
    // caller has the path.
    file.write(a_content);
    return path;
}

QByteArray TransferSessionTest::readFile(QString const& a_path) const
{
    QFile file(a_path);
    // The marker text tells a file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TransferWatch* TransferSessionTest::offered(TransferParty* a_party, int a_index)
{
    // Index 0 needs one watch, index 2 needs three. If the wait runs out the result is null, so
    // callers check it before use.
    if (!waitFor([&] { return int(a_party->watches.size()) > a_index; }))
        return nullptr;
    return a_party->watches.at(std::size_t(a_index)).get();
}

TransferWatch* TransferSessionTest::sendFromAnn(QStringList const& a_paths)
{
    // The watches Ann already has are counted before sending. With 2 present, the new transfer is
    // the one at index 2, and older ones are not mistaken for it.
    int const before = int(m_ann->watches.size());
    m_ann->connection->sendFiles(kBob, a_paths);
    return offered(m_ann, before);
}

QList<QByteArray> TransferSessionTest::rendezvousFrom(QString const& a_from)
{
    QList<QByteArray> blocks;
    // Blocks keep the order in which the messaging service lists them, with those of other senders
    // left out.
    for (sandbox::oscar::RelayedRendezvous const& relayed : m_bos.messaging().rendezvous()) {
        if (relayed.from == a_from)
            blocks << relayed.block;
    }
    return blocks;
}
