#pragma once

#include "parsers/mailruparser.h"

#include <zyl/network/baserequest.h>

#include <QPointer>
#include <QStringList>

namespace NZylNetwork::NMailRu {

class CMailRuConnection;
class CMrimTransferConnection;

// A file transfer with an MRIM peer as the kernel sees it: incoming (type
// 3) or outgoing (4), known in the connection's table by its direction,
// its peer ("from") and its cookie. It owns its peer connection. Each way
// it can break off ends in one failed().
class CMrimFileTransferRequest : public CBaseRequest
{
    Q_OBJECT
public:
    CMrimFileTransferRequest(CMailRuConnection* a_session, RequestType a_type);
    ~CMrimFileTransferRequest() override;

    // An offer (0x1026) or acknowledgement (0x1027) of this transfer; the
    // packet stays the caller's.
    virtual void onResponse(XPacket<CMailRuParser>* a_packet) = 0;

    quint32 cookie() const;
    void setCookie(quint32 a_cookie);
    quint32 transferSize() const;
    // Also the parameter "size".
    void setTransferSize(quint32 a_size);
    QStringList files() const;
    void setFiles(QStringList const& a_files);
    QStringList sockets() const;
    void setSockets(QStringList const& a_sockets);
    CMrimTransferConnection* socket() const;
    // The previous connection goes from the event loop.
    void setSocket(CMrimTransferConnection* a_socket);

    CMailRuConnection* session() const;
    // The peer's address.
    QString uin() const;

    // The user's cancel, also of a transfer that has ended: the peer
    // connection stops at once (a file being received is removed) and the
    // request goes.
    void cancel();

signals:
    void started();
    void progress(
        QString const& a_name, quint64 a_fileDone, quint64 a_fileSize, quint64 a_totalDone, quint64 a_totalSize);
    void failed();

protected:
    // Emits started() the first time only.
    void reportStarted();
    // Drops the peer connection and emits failed(), once; false when the
    // transfer had already ended.
    bool fail();
    // Emits complete() and deletes the request from the event loop, unless
    // it has failed.
    void finish();
    bool hasEnded() const;

private:
    quint32 m_cookie = 0;
    quint32 m_transferSize = 0;
    QStringList m_files;
    QStringList m_sockets;
    QPointer<CMrimTransferConnection> m_socket;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace NZylNetwork::NMailRu
