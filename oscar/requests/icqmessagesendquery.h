#pragma once

#include "requests/oscarquery.h"

#include <zyl/network/messagesendquery.h>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NOscar {

// Writes one message 04/06 on channel 1 and waits for the server: its
// acknowledgement 04/0C completes the send, an error 04/01 carrying the
// request id fails it.
class CIcqSendHtmlQuery : public COscarQuery
{
    Q_OBJECT
public:
    explicit CIcqSendHtmlQuery(COscarConnection* a_session);

    // a_params' "text/html" holds the UTF-16BE text the kernel made.
    void setParams(QString const& a_uin, QHash<QString, QVariant> const& a_params);
    void setCookie(quint64 a_cookie) { m_cookie = a_cookie; }
    quint64 cookie() const { return m_cookie; }

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    QString m_uin;
    QHash<QString, QVariant> m_params;
    quint64 m_cookie = 0;
};

// The send request the connection base sees: it holds the message cookie
// from the start and ends as its inner CIcqSendHtmlQuery does.
class CIcqMessageSendQuery : public CMessageSendQuery
{
    Q_OBJECT
public:
    CIcqMessageSendQuery(COscarConnection* a_session, OscarSocket* a_socket, QString const& a_uin,
        QHash<QString, QVariant> const& a_params);

    void start() override;

private slots:
    void onFailed();

private:
    QPointer<CQuery> m_inner;
};

} // namespace NZylNetwork::NOscar
