/*
 * Runs the two ends of the hello that opens a peer file transfer. The connecting side writes its
 * hello in start() and then waits for a read that ends in a zero byte. The listening side writes
 * nothing: it feeds each read to a line collector until the line is whole, then compares it with
 * the expected uin. Both ignore reads that come after they have ended.
 */
#include "requests/transferhandshake.h"

#include "mrimconstants.h"
#include "transfercoders.h"

#include <QTcpSocket>

namespace NZylNetwork::NMailRu {

CTransferHelloRequest::CTransferHelloRequest(CMrimTransferConnection* a_connection, QString const& a_uin)
    : CMrimTransferQuery(a_connection)
    , m_uin(a_uin)
{
}

void CTransferHelloRequest::start()
{
    QTcpSocket* const peer = socket();
    if (!peer) {
        emit failed();
        return;
    }
    TransferPacket hello;
    hello.appendValue(m_uin, kTransferHelloUinValue);
    hello.write<CMrimTransferHelloCoder>(peer);
}

void CTransferHelloRequest::onResponse(TransferPacket* a_packet)
{
    QByteArray const bytes = a_packet->value<QByteArray>(kTransferDataValue);
    if (!hasEnded() && bytes.endsWith('\0'))
        emit complete();
}

CCheckUserHandler::CCheckUserHandler(CMrimTransferConnection* a_connection, QString const& a_uin)
    : CMrimTransferQuery(a_connection)
    , m_uin(a_uin)
{
}

void CCheckUserHandler::start() { }

void CCheckUserHandler::onResponse(TransferPacket* a_packet)
{
    if (hasEnded())
        return;
    switch (m_line.append(a_packet->value<QByteArray>(kTransferDataValue))) {
    case CTransferLine::State::Waiting:
        return;
    case CTransferLine::State::Overlong:
        failWith(NErrors::InvalidArguments);
        return;
    case CTransferLine::State::Complete:
        break;
    }
    // Empty words are kept, so a hello with two blanks gives three words and fails as malformed,
    // not as a wrong uin.
    QStringList const words = transferLineWords(m_line.text());
    if (words.size() != 2)
        failWith(NErrors::InvalidArguments);
    else if (isHelloOf(words, m_uin))
        emit complete();
    else
        emit failed();
}

QByteArray CCheckUserHandler::rest() const
{
    return m_line.rest();
}

} // namespace NZylNetwork::NMailRu
