#pragma once

#include <zyl/network/messagesendquery.h>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NMailRu {

class CMailRuConnection;

// The kernel's message send: its id is the connection's next message
// cookie; it runs one CSendMessageRequest and ends as that ends, or fails at
// once with 9 when the connection has no socket.
class CMrimSendSimpleMessageRequest : public CMessageSendQuery
{
    Q_OBJECT
public:
    explicit CMrimSendSimpleMessageRequest(CMailRuConnection* a_session);

    void setUin(QString const& a_uin);
    void setMessageData(QHash<QString, QVariant> const& a_data);

    void start() override;

private:
    CMailRuConnection* session() const;

    QPointer<CQuery> m_inner;
    QHash<QString, QVariant> m_data;
    QString m_uin;
};

} // namespace NZylNetwork::NMailRu
