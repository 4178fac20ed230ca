#pragma once

#include "requests/mrimfiletransferrequest.h"

#include <QSet>

namespace NZylNetwork::NMailRu {

// Files we offer a peer: accepted at once, it listens on the address of
// the account's server connection, sends the offer and, once the peer's
// acknowledgement has come through the server, serves the peer that
// connects with the expected hello, or nobody when more than one did. It
// reports the bytes served, completes once every offered file has been
// served whole, and fails when the peer goes before that, serving fails,
// the hello was contested, or the peer acknowledges a failure.
class CPutFileRequest : public CMrimFileTransferRequest
{
    Q_OBJECT
public:
    // Offers those of a_paths that are files now; "files" keeps them all.
    CPutFileRequest(CMailRuConnection* a_session, QString const& a_uin, QStringList const& a_paths);

    // An acknowledgement of status 1 lets the peer be served; any other
    // fails the transfer.
    void onResponse(XPacket<CMailRuParser>* a_packet) override;

    // The path of the offered file whose name is exactly a_name; empty
    // when none is.
    QString filePath(QString const& a_name) const;
    // The size a_name was offered with; 0 for a name not offered.
    quint64 offeredSize(QString const& a_name) const;

public slots:
    void onAccepted(QString const& a_param);
    void onAgree();
    void onReject();
    void onNewUser(QString const& a_uin);

private slots:
    void onServed(QString const& a_name);
    void onProgress(QString const& a_path, quint64 a_done, quint64 a_size);
    void onPeerGone();
    void onServingFailed();
    // More than one peer said the recipient's hello: the user is told.
    void onContested();

private:
    struct Offered
    {
        QString path;
        QString name;
        quint64 size;
    };

    QList<Offered> m_offered;
    QSet<QString> m_served;
    quint64 m_completedBytes = 0;
};

} // namespace NZylNetwork::NMailRu
