#pragma once

#include "requests/oscarquery.h"
#include "requests/setuptransferrequest.h"

#include <zyl/network/baserequest.h>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;
class QTcpSocket;

namespace NZylNetwork::NOscar {

class CFileConnection;

// A file transfer offered to the user: incoming (type 3) or outgoing (4),
// known in rendezvous packets by its 64-bit cookie and its peer. It owns
// the rendezvous query, the data connection and the file being moved. Each
// way it can break off ends in failed().
class CFileTransferRequest : public CBaseRequest
{
    Q_OBJECT
public:
    CFileTransferRequest(COscarConnection* a_session, RequestType a_type, QString const& a_peer);
    ~CFileTransferRequest() override;

    // The contact at the other end.
    QString peer() const { return m_peer; }
    QString recipient() const { return m_peer; }
    // The account's own uin.
    QString parentUin() const;
    COscarConnection* session() const;

    virtual quint64 cookie() const { return m_cookie; }
    void setCookie(quint64 a_cookie) { m_cookie = a_cookie; }
    // The files of an outgoing transfer, set once right after it is made:
    // those that exist are offered; "files" keeps every path given.
    virtual void setFiles(QStringList const& a_files);
    QStringList files() const { return m_files; }
    quint64 transferSize() const { return m_commonSize; }
    void setTransferSize(quint64 a_size);
    CFileConnection* connection() const { return m_connection; }
    QString storagePath() const { return m_path; }
    CSetupTransferRequest* request() const { return m_pRequest; }
    bool isAccepted() const { return m_accepted; }
    // Why an offer is refused before the user sees it; empty when it may be
    // put to the user.
    virtual QString refusal() const;

    // A rendezvous packet with this transfer's cookie from its peer; it
    // stays the caller's.
    virtual void onResponse(OscarPacket* a_packet);

    // What the data connection asks of the file: the next block written to
    // a_device (0 at the end), a_count received bytes stored, a_count bytes
    // the peer already holds skipped. Without an open file the stream is
    // kept in step and nothing is stored.
    virtual qint64 writeFileData(QIODevice* a_device);
    virtual void readFileData(QIODevice* a_device, qint64 a_count);
    virtual void resumeFile(unsigned int a_count);
    // Announces the next file, or ends the transfer after the last.
    virtual void startSendFile();

signals:
    void started();
    void progress(
        QString const& a_name, quint64 a_fileDone, quint64 a_fileSize, quint64 a_totalDone, quint64 a_totalSize);
    void failed();

public slots:
    virtual void onAccepted(QString const& a_folder);
    // Tells the peer the transfer is off and releases the request; a file
    // being received is removed.
    virtual void onRejected(QString const& a_reason);
    void onParamChanged();
    virtual void onConnectionStateChanged();
    virtual void onFileHeaderReceived(QString const& a_name, quint64 a_size, quint64 a_received);
    virtual void onFileCompleted();
    virtual void onComplete();
    // The data connection broke off; the transfer fails.
    virtual void onConnectionFailed();

protected:
    void createRequest();
    void createConnection(QTcpSocket* a_socket);
    // A connection to a relay of the rendezvous proxy of this side's own,
    // which the peer is to join; its states reach onConnectionStateChanged.
    void openRelay();
    // Ends the transfer: the connection and the file go, failed() is emitted once.
    void fail();
    void discardConnection();
    void closeFile();
    void reportProgress();
    // Whether the proposal's address may be connected to: no 0, broadcast
    // or multicast address, no port 0, and loopback only for an account
    // whose own server connection is on loopback.
    bool isUsableAddress(unsigned int a_address, unsigned short a_port) const;

    CFileConnection* m_connection = nullptr;
    quint64 m_cookie = 0;
    QStringList m_files;
    // The existing paths not announced yet, in order.
    QStringList m_pendingPaths;
    quint64 m_commonSize = 0;
    bool m_accepted = false;
    QPointer<CSetupTransferRequest> m_pRequest;
    QFile* m_pFile = nullptr;
    QString m_path;
    quint64 m_currentSize = 0;
    quint64 m_currentDone = 0;
    quint64 m_totalDone = 0;
    QString m_currentName;

private slots:
    void onSetupFailed();

private:
    CFileConnection* newConnection();
    void connectConnection();

    QString m_peer;
    bool m_failed = false;
};

// How transfers are made. Without them a proposal is dropped and nothing is
// offered; by default they make CGetFileRequest and CPutFileRequest.
struct FileTransferFactory
{
    // A proposal from a_uin; the session then passes it the packet.
    std::function<CFileTransferRequest*(QString const& a_uin, COscarConnection* a_session, OscarPacket* a_packet)>
        incoming;
    std::function<CFileTransferRequest*(QString const& a_uin, COscarConnection* a_session)> outgoing;
};

FileTransferFactory defaultFileTransferFactory();
void setFileTransferFactory(FileTransferFactory a_factory);
FileTransferFactory const& fileTransferFactory();

} // namespace NZylNetwork::NOscar
