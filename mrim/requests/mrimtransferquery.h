#pragma once

#include "parsers/mrimtransferparser.h"

#include <zyl/network/query.h>

class QTcpSocket;

namespace NZylNetwork::NMailRu {

class CMrimTransferConnection;

// The base of the queries that speak on a peer transfer connection: a Qt
// child of the connection, which hands each read to its current query.
class CMrimTransferQuery : public CQuery
{
    Q_OBJECT
public:
    explicit CMrimTransferQuery(CMrimTransferConnection* a_connection);

    // One read; the packet stays the caller's.
    virtual void onResponse(TransferPacket* a_packet) = 0;

    // The connection's socket; null without one.
    QTcpSocket* socket() const;
    CMrimTransferConnection* connection() const;

signals:
    void progress(QString const& a_name, quint64 a_done, quint64 a_size);
};

} // namespace NZylNetwork::NMailRu
