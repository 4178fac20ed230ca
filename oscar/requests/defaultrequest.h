#pragma once

#include "requests/oscarquery.h"

namespace NZylNetwork::NOscar {

struct _USER_PRESENCE;

// The handler of every packet of a signed-on main session that no query
// claims: messages (acknowledged with 04/0B once handed on), typing,
// presence, the own information, list changes the server pushes,
// authorisation requests and the server's close. It never ends; its error
// list holds the reason of a server-side close.
class CDefaultRequest : public COscarQuery
{
    Q_OBJECT
public:
    explicit CDefaultRequest(COscarConnection* a_session);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    void parseSnac(OscarPacket* a_packet);
    void handleServerClose(OscarPacket* a_packet);
    void handleSelfInfo(OscarPacket* a_packet);
    void handleOnlineStatuses(OscarPacket* a_packet);
    void reportPresence(_USER_PRESENCE const& a_presence);
    void handleOfflineStatuses(OscarPacket* a_packet);
    void handleMessage(OscarPacket* a_packet);
    void handleTypedMessage(OscarPacket* a_packet);
    void handleSimpleMessage(OscarPacket* a_packet);
    void confirmMessage(OscarPacket* a_packet);
    void handleTypingNotify(OscarPacket* a_packet);
    void handleServerCommand(OscarPacket* a_packet, unsigned short a_subtype);
    void handleAuthorizeRequest(OscarPacket* a_packet);
};

} // namespace NZylNetwork::NOscar
