#pragma once

#include "requests/oscarquery.h"

#include <zyl/network/baserequest.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace NZylNetwork::NOscar {

// A file transfer offered to the user: incoming (type 3) or outgoing (4),
// known in rendezvous packets by its 64-bit cookie and its peer.
class CFileTransferRequest : public CBaseRequest
{
    Q_OBJECT
public:
    CFileTransferRequest(COscarConnection* a_session, RequestType a_type, QString const& a_peer);

    // The contact at the other end.
    QString peer() const { return m_peer; }

    virtual quint64 cookie() const = 0;
    // The files of an outgoing transfer, set once right after it is made.
    virtual void setFiles(QStringList const& a_files) = 0;
    // A rendezvous packet with this transfer's cookie from its peer; it
    // stays the caller's.
    virtual void onResponse(OscarPacket* a_packet) = 0;

private:
    QString m_peer;
};

// How transfers are made; the file-transfer code installs them. Without
// them a proposal is dropped and nothing is offered.
struct FileTransferFactory
{
    // A proposal from a_uin; the session then passes it the packet.
    std::function<CFileTransferRequest*(QString const& a_uin, COscarConnection* a_session, OscarPacket* a_packet)>
        incoming;
    std::function<CFileTransferRequest*(QString const& a_uin, COscarConnection* a_session)> outgoing;
};

void setFileTransferFactory(FileTransferFactory a_factory);
FileTransferFactory const& fileTransferFactory();

} // namespace NZylNetwork::NOscar
