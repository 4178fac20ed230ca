#pragma once

#include "requests/mrimtransferquery.h"
#include "transferline.h"

namespace NZylNetwork::NMailRu {

// Sends our hello; as the current query of a connecting side it completes
// at the first read that ends with a zero byte, the other side's hello.
class CTransferHelloRequest : public CMrimTransferQuery
{
    Q_OBJECT
public:
    CTransferHelloRequest(CMrimTransferConnection* a_connection, QString const& a_uin);

    void start() override;
    void onResponse(TransferPacket* a_packet) override;

private:
    QString m_uin;
};

// The listening side's check of one connecting peer's hello: it completes
// when the hello names the expected uin, and fails otherwise (1 when the
// line is not two words, or is longer than a line can be).
class CCheckUserHandler : public CMrimTransferQuery
{
    Q_OBJECT
public:
    CCheckUserHandler(CMrimTransferConnection* a_connection, QString const& a_uin);

    void start() override;
    void onResponse(TransferPacket* a_packet) override;
    // What the peer sent after its hello.
    QByteArray rest() const;

private:
    QString m_uin;
    CTransferLine m_line { CTransferLine::Kind::Hello };
};

} // namespace NZylNetwork::NMailRu
