#pragma once

#include "requests/mrimdefaulthandler.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NMailRu {

// One message on the wire (0x1008), registered for the delivery status that
// comes back under its seq: a status other than 0 fails it, any other
// packet under that seq completes it.
class CSendMessageRequest : public CMrimDefaultHandler
{
    Q_OBJECT
public:
    explicit CSendMessageRequest(CMailRuConnection* a_session);

    void setUin(QString const& a_uin);
    // The bytes of "text/plain" and "text/rtf", each empty when absent.
    void setMessageData(QHash<QString, QVariant> const& a_data);

    // Fails with 9 without a socket.
    void start() override;
    void onResponse(XPacket<CMailRuParser>* a_packet) override;

private:
    QString m_uin;
    QByteArray m_rtf;
    QByteArray m_text;
};

} // namespace NZylNetwork::NMailRu
