/*
 * Holds what both directions of a file transfer share: the user's answer, the rendezvous query,
 * the data connection and the open file. A peer's packet enters at onResponse and goes to the
 * query; its paramsChanged leads to onParamChanged, which opens a data connection once the user
 * has accepted. That connection reports back through virtual slots, which are nearly empty here
 * and get their work in the direction's own class. Breakdowns end in fail(), which drops
 * connection and file before it emits failed(). The factory functions at the end decide which
 * class is made for each direction.
 */
#include "filetransferrequest.h"

#include "fileconnection.h"
#include "getfilerequest.h"
#include "oscarconnection.h"
#include "putfilerequest.h"
#include "requests/setuptransferrequest.h"
#include <zyl/network/check.h>
#include <zyl/protocol/protocolproperties.h>

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

namespace NZylNetwork::NOscar {

namespace {

// Built at the first call, so its use does not depend on the order in which static objects are
// initialised. The setter and the getter below share this one object.
FileTransferFactory& transferFactory()
{
    static FileTransferFactory factory = defaultFileTransferFactory();
    return factory;
}

} // namespace

CFileTransferRequest::CFileTransferRequest(COscarConnection* a_session, RequestType a_type, QString const& a_peer)
    : CBaseRequest(a_session, a_type)
    , m_peer(a_peer)
{
    setParameterValue(NRequests::requestFrom, a_peer);
    connect(this, &CBaseRequest::accepted, this, &CFileTransferRequest::onAccepted);
    connect(this, &CBaseRequest::rejected, this, &CFileTransferRequest::onRejected);
    // Ignoring an offer only releases the request; rejecting it goes through onRejected, which
    // also tells the peer.
    connect(this, &CBaseRequest::ignored, this, &CBaseRequest::release);
}

CFileTransferRequest::~CFileTransferRequest()
{
    delete m_pRequest.data();
    delete m_pFile;
}

QString CFileTransferRequest::parentUin() const
{
    COscarConnection const* const owner = session();
    return owner ? owner->uin() : QString();
}

COscarConnection* CFileTransferRequest::session() const
{
    // Null when the parent is gone or is no COscarConnection, so callers test the result before
    // they use it.
    return qobject_cast<COscarConnection*>(parent());
}

void CFileTransferRequest::setTransferSize(quint64 a_size)
{
    m_commonSize = a_size;
    setParameterValue(NRequests::filesSize, a_size);
}

void CFileTransferRequest::setFiles(QStringList const& a_files)
{
    ZYL_NETWORK_CHECK(m_files.count() == 0);
    // A second call replaces the earlier lists instead of adding to them.
    m_files.clear();
    m_pendingPaths.clear();
    quint64 total = 0;
    for (QString const& path : a_files) {
        QFileInfo const file(path);
        // A missing path or a folder counts neither in the size nor in the two lists, which stay
        // in step. Given a 100-byte file, a missing path and a 250-byte file, m_files holds two
        // names and the total is 350, while the filesList parameter keeps three paths.
        if (!file.exists() || !file.isFile())
            continue;
        total += quint64(file.size());
        m_files << file.fileName();
        m_pendingPaths << path;
    }
    ZYL_NETWORK_CHECK(total != 0);
    setParameterValue(NRequests::filesList, a_files);
    setTransferSize(total);
}

QString CFileTransferRequest::refusal() const
{
    return QString();
}

void CFileTransferRequest::onResponse(OscarPacket* a_packet)
{
    // The query is made by whichever needs it first, the first packet or a rejection, and is made
    // again if the earlier one has been deleted, since the QPointer is null by then.
    if (!m_pRequest)
        createRequest();
    m_pRequest->onResponse(a_packet);
}

void CFileTransferRequest::createRequest()
{
    ZYL_NETWORK_CHECK(!m_pRequest);
    m_pRequest = new CSetupTransferRequest(session());
    connect(m_pRequest, &CSetupTransferRequest::paramsChanged, this, &CFileTransferRequest::onParamChanged);
    connect(m_pRequest, &CQuery::failed, this, &CFileTransferRequest::onSetupFailed);
}

// The peer cancelled, or the account's server connection went.
void CFileTransferRequest::onSetupFailed()
{
    qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe peer cancelled the transfer";
    fail();
}

void CFileTransferRequest::onAccepted(QString const& a_folder)
{
    // Nothing is opened here: the flag only lets onParamChanged through from now on.
    m_accepted = true;
    m_path = a_folder;
    // The folder has to end in a separator for a file name to be joined to it. An empty one stays
    // empty, because a lone slash would mean the root.
    if (!m_path.isEmpty() && !m_path.endsWith(QLatin1Char('/')) && !m_path.endsWith(QLatin1Char('\\')))
        m_path += QLatin1Char('/');
}

void CFileTransferRequest::onRejected(QString const&)
{
    if (!m_pRequest)
        createRequest();
    // A query made just above knows neither peer nor cookie, and the cancel has to name the
    // transfer it ends. A cookie of 0 means none was set, so the query's own is kept.
    m_pRequest->setUin(m_peer);
    if (m_cookie != 0)
        m_pRequest->setCookie(m_cookie);
    if (m_pRequest->connection())
        m_pRequest->cancel();
    discardConnection();
    // A refusal after the acceptance is the user's cancel: the file being
    // received is cut short and of no use.
    if (m_pFile && type() == IncomingFiles)
        m_pFile->remove();
    // This comes after the removal, which still needs m_pFile to know the path.
    closeFile();
    release();
}

bool CFileTransferRequest::isUsableAddress(unsigned int a_address, unsigned short a_port) const
{
    QHostAddress const address(a_address);
    if (a_address == 0 || a_address == 0xFFFFFFFFu || address.isMulticast() || a_port == 0)
        return false;
    // A loopback address would lead a remote peer's proposal to a service on this machine. It
    // passes only if the server connection is on loopback too; without a session or socket it is
    // refused.
    if (!address.isLoopback())
        return true;
    COscarConnection const* const owner = session();
    OscarSocket const* const server = owner ? owner->socket() : nullptr;
    return server && server->peerAddress().isLoopback();
}

void CFileTransferRequest::onParamChanged()
{
    // Proposal and acceptance may come in either order; the one that comes first stops here and
    // the second goes on.
    if (!m_accepted || !m_pRequest)
        return;
    COscarConnection* const owner = session();
    bool ars = m_connection && m_connection->isArs();
    // With equal external addresses both ends sit behind the same one, so the internal address is
    // used unless the present connection is a relay already. Otherwise the proposal decides, and
    // in relay mode its external address is the one to connect to.
    if (!owner || m_pRequest->externalIp() != owner->externalIp())
        ars = m_pRequest->useArs();
    unsigned int const address = ars ? m_pRequest->externalIp() : m_pRequest->internalIp();
    if (!isUsableAddress(address, m_pRequest->port())) {
        qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tA proposal of an address not to connect to:"
                                      << QHostAddress(address).toString() << m_pRequest->port();
        fail();
        return;
    }
    // The peer proposes its relay in place of a direct connection made
    // already: it serves that one no more. One that carries a file stays.
    if (m_connection && ars && !m_connection->isArs() && !m_pFile && m_totalDone == 0)
        discardConnection();
    if (!m_connection) {
        m_connection = newConnection();
        m_connection->setCookie(m_pRequest->cookie());
        connectConnection();
    }
    m_connection->setArsState(ars);
    // Parameters can change again while a connection is being made or in use; only an unconnected
    // one is opened. The join flag is set first, as open() starts the connection.
    if (m_connection->state() == CFileConnection::Unconnected) {
        m_connection->setArsJoin(ars);
        m_connection->open(address, m_pRequest->port());
    }
}

CFileConnection* CFileTransferRequest::newConnection()
{
    COscarConnection const* const owner = session();
    // The direction is seen from this side: an incoming transfer reads from the connection, any
    // other writes to it. Signals are not connected yet; the callers do that through
    // connectConnection.
    return new CFileConnection(this, type() == IncomingFiles ? QIODevice::ReadOnly : QIODevice::WriteOnly,
        owner ? owner->sessionProxy() : QNetworkProxy(QNetworkProxy::NoProxy));
}

void CFileTransferRequest::openRelay()
{
    ZYL_NETWORK_CHECK(!m_connection);
    discardConnection();
    m_connection = newConnection();
    m_connection->setCookie(m_cookie);
    // Connected before the relay is opened, so that no state change on the way is missed.
    connectConnection();
    m_connection->openRelay();
}

void CFileTransferRequest::connectConnection()
{
    // The slots are virtual, so an override in a derived class is what runs.
    connect(m_connection, &CFileConnection::stateChanged, this, &CFileTransferRequest::onConnectionStateChanged);
    connect(m_connection, &CFileConnection::fileRequested, this, &CFileTransferRequest::onFileHeaderReceived);
    connect(m_connection, &CFileConnection::fileComplete, this, &CFileTransferRequest::onFileCompleted);
    connect(m_connection, &CFileConnection::complete, this, &CFileTransferRequest::onComplete);
    connect(m_connection, &CFileConnection::failed, this, &CFileTransferRequest::onConnectionFailed);
}

void CFileTransferRequest::onConnectionFailed()
{
    // Kept apart from fail() so that a derived class can wait for another connection instead, as
    // CGetFileRequest does.
    fail();
}

void CFileTransferRequest::createConnection(QTcpSocket* a_socket)
{
    ZYL_NETWORK_CHECK(!m_connection);
    discardConnection();
    m_connection = new CFileConnection(this, a_socket);
    m_connection->setCookie(m_cookie);
    // Its state is not watched: the request acts on it once, when it is made.
    connect(m_connection, &CFileConnection::complete, this, &CFileTransferRequest::onComplete);
    // Bound to fail() directly, so an override of onConnectionFailed has no say over a connection
    // made from a socket.
    connect(m_connection, &CFileConnection::failed, this, &CFileTransferRequest::fail);
}

void CFileTransferRequest::onConnectionStateChanged() { }

void CFileTransferRequest::onFileHeaderReceived(QString const&, quint64, quint64) { }

void CFileTransferRequest::onFileCompleted() { }

void CFileTransferRequest::onComplete()
{
    // Dropped before the signal, so a listener already finds connection() null.
    discardConnection();
    emit complete();
}

qint64 CFileTransferRequest::writeFileData(QIODevice*)
{
    ZYL_NETWORK_CHECK(m_pFile);
    return 0;
}

void CFileTransferRequest::readFileData(QIODevice* a_device, qint64 a_count)
{
    ZYL_NETWORK_CHECK(m_pFile);
    // The bytes are read and dropped; left unread, they would be taken for whatever follows them
    // in the stream.
    a_device->read(a_count);
}

void CFileTransferRequest::resumeFile(unsigned int)
{
    ZYL_NETWORK_CHECK(m_pFile);
    if (m_connection)
        m_connection->acceptResume();
}

void CFileTransferRequest::startSendFile() { }

void CFileTransferRequest::fail()
{
    discardConnection();
    closeFile();
    if (m_failed)
        return;
    // Set before the signal, so a listener that causes another failure does not get failed()
    // twice. Unlike onRejected, this path leaves a partly received file on disk.
    m_failed = true;
    emit failed();
}

void CFileTransferRequest::discardConnection()
{
    // This can run inside one of the connection's own signals, as from onComplete, so the object
    // is given to discard() and not deleted on the spot.
    if (m_connection)
        m_connection->discard();
    m_connection = nullptr;
}

void CFileTransferRequest::closeFile()
{
    // Deleting a QFile closes it but leaves the file on disk; deleting null does nothing, so
    // repeated calls do no harm.
    delete m_pFile;
    m_pFile = nullptr;
}

void CFileTransferRequest::reportProgress()
{
    emit progress(m_currentName, m_currentDone, m_currentSize, m_totalDone, m_commonSize);
}

FileTransferFactory defaultFileTransferFactory()
{
    FileTransferFactory factory;
    factory.incoming = [](QString const& a_uin, COscarConnection* a_session, OscarPacket* a_packet) {
        return new CGetFileRequest(a_uin, a_session, a_packet);
    };
    factory.outgoing
        = [](QString const& a_uin, COscarConnection* a_session) { return new CPutFileRequest(a_uin, a_session); };
    return factory;
}

void setFileTransferFactory(FileTransferFactory a_factory)
{
    // References handed out by fileTransferFactory() see the new functions too, as the shared
    // object is assigned to and not replaced.
    transferFactory() = std::move(a_factory);
}

FileTransferFactory const& fileTransferFactory()
{
    return transferFactory();
}

} // namespace NZylNetwork::NOscar
