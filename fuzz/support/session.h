#pragma once

#include "support/pieces.h"

#include "network/fakes/recording_account.h"

#include <zyl/network/protocolexceptions.h>
#include <zyl/network/xpacketstream.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <memory>

namespace fuzz {

// The kernel side of a protocol session that a target keeps signed on
// across its inputs: the account that records the reports, and the offers
// and questions the session made of them.
class CSignedOnAccount
{
public:
    CSignedOnAccount()
    {
        account.afterCall = [this](AccountCall const&) {
            for (IConnectionRequest* const request : account.requests)
                m_requests << QPointer<QObject>(request->getQObject());
            account.requests.clear();
        };
    }

    // Signs on again when an input ended the session; false when the
    // stand-in refused.
    bool online(IConnection* a_connection)
    {
        if (a_connection->state() == csConnected)
            return true;
        a_connection->setStatus(ContactStatus::Online, ++m_cookie);
        while (a_connection->state() == csConnecting)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return a_connection->state() == csConnected;
    }

    // One input of a session target: signed on, the input received by the
    // connection, what it left for the kernel answered.
    template <class P, class Connection> void feed(Connection* a_connection, QByteArray const& a_input)
    {
        if (!online(a_connection))
            return;
        receive<P>(
            a_input, [a_connection](NZylNetwork::XPacket<P>* a_packet) { a_connection->processPacket(a_packet); });
        forget();
    }

    // The frames of a_stream, arriving in pieces, read by P and handed to
    // a_handle as the session's socket hands them on: a packet the session
    // cannot handle is dropped, and the socket reads nothing after a frame
    // that cannot be framed.
    template <class P, class Handle> static void receive(QByteArray const& a_stream, Handle&& a_handle)
    {
        NZylNetwork::XPacketStream<P> stream;
        deliverInPieces(a_stream, [&](QIODevice* a_device) {
            try {
                stream.read(a_device, [&](std::unique_ptr<NZylNetwork::XPacket<P>> a_packet) {
                    try {
                        a_handle(a_packet.get());
                    } catch (NZylNetwork::CProtocolException const&) {
                    }
                });
            } catch (NZylNetwork::CProtocolException const&) {
                return false;
            }
            return true;
        });
        QCoreApplication::processEvents();
    }

    // What an input left for the kernel is answered as a user who looks
    // away would: offers and questions ignored, reports forgotten.
    void forget()
    {
        for (QPointer<QObject> const& request : m_requests) {
            if (auto* const live = dynamic_cast<IConnectionRequest*>(request.data()))
                live->ignore();
        }
        m_requests.clear();
        account.take();
        QCoreApplication::processEvents();
    }

    CAccountRecorder account;

private:
    QList<QPointer<QObject>> m_requests;
    quint64 m_cookie = 0;
};

} // namespace fuzz
