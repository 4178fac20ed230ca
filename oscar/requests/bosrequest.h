#pragma once

#include "requests/oscarquery.h"

#include <QByteArray>
#include <QString>

namespace NZylNetwork::NOscar {

// The login-server stage of a sign-on, by the MD5 method: the server's hello
// starts it; it answers with its hello and the key request, sends the login
// request on the key and ends with the BOS address and the cookie, or fails
// with the code of the server's refusal.
class CBOSRequest : public COscarQuery
{
    Q_OBJECT
public:
    // Writes to a_socket, the login connection.
    CBOSRequest(COscarConnection* a_session, OscarSocket* a_socket);

    // "host:port" as the server gives it; empty before a successful reply.
    QString serverString() const { return m_server; }
    QByteArray cookie() const { return m_cookie; }

    void start() override;
    // One packet of the login connection.
    void onResponse(OscarPacket* a_packet) override;

private:
    void checkSnac(OscarPacket* a_packet);
    void onSignOnReply(OscarPacket* a_packet);
    void onFinalStagePacket(OscarPacket* a_packet);
    void addLoginError(long long a_code);

    QString m_server;
    QByteArray m_cookie;
};

} // namespace NZylNetwork::NOscar
