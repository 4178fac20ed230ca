#pragma once

#include "zylserverendpoint.h"

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/protocolrecords.h>

#include <QSet>

#include <chrono>

class IAccount;

namespace NZylServer {

class CZylServerConnection;

// What a connection needs of the plug-in that holds it: the stored client
// id, the endpoint, its logger, and being told when the connection has
// finished closing.
class IZylServerConnectionHost : public virtual ISmartObject, public virtual IObjectWithLogger
{
public:
    // The program-wide setting "client id" of "zyl server"; 0 when none.
    virtual int getCurrentClientId() const = 0;
    virtual void setCurrentClientId(int a_clientId) = 0;
    virtual Endpoint endpoint() const = 0;
    // The connection has closed for good; the host forgets it.
    virtual void connectionClosed(Ptr<CZylServerConnection> const& a_connection) = 0;
    // The bot filter hands the cookies for the accounts to the connection,
    // until it stops doing so.
    virtual void addConnectionForChatbackAuthorize(
        Ptr<CZylServerConnection> const& a_connection, QSet<Ptr<IAccount>> const& a_accounts)
        = 0;
    virtual void removeConnectionForChatbackAuthorize(Ptr<CZylServerConnection> const& a_connection) = 0;
    // The service named these bots; they join the known ones for good.
    virtual void addChatbackAuthorizeCookieBots(QSet<Buddy> const& a_bots) = 0;
    // The connection's stream ended on an answer past the reader's bound.
    virtual void streamPastBound(Ptr<CZylServerConnection> const& a_connection) = 0;
    // How long the account's next connection waits after such ends.
    virtual std::chrono::milliseconds connectWait(Ptr<IZylAccount> const& a_account) const = 0;
};

} // namespace NZylServer
