#pragma once

#include "oscarconnection.h"

#include <QList>
#include <QPointer>

namespace NZylNetwork::NOscar {

class CAvatarRequest;
class CUploadAvatarRequest;

// The buddy-icon session of an account: a second connection, to the icon
// service, that sends its queued icon requests one at a time once the
// service connection is ready. When the service cannot be reached, or its
// connection ends, every request it holds fails and the connection goes,
// so that the next icon operation starts afresh.
class COscarAvatarConnection : public COscarConnection
{
    Q_OBJECT
public:
    COscarAvatarConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol);
    ~COscarAvatarConnection() override;

    // Queued at the end; sent once started and its turn comes.
    CAvatarRequest* requestAvatar(QString const& a_uin);
    // Queued at the front, for the account's own identifier.
    CUploadAvatarRequest* uploadAvatar(QByteArray const& a_data);

    // The connection is failing its requests and going; it takes no more.
    bool isClosing() const { return m_closing; }
    // Fails every request still held and lets the connection go.
    void close();

public slots:
    // The service connection is set up.
    void ready();
    // The service request or the service connection failed.
    void onRequestServiceFailed();
    void onAvatarReceived();
    void onError();
    void processNext();

protected slots:
    void onConnectionStateChanged() override;

private:
    void queue(CAvatarRequest* a_request, bool a_first);

    QList<CAvatarRequest*> m_queue;
    // The request on the wire.
    QPointer<CAvatarRequest> m_current;
    bool m_busy = true;
    bool m_closing = false;
};

} // namespace NZylNetwork::NOscar
