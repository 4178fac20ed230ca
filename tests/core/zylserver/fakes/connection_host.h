/*
 * Answers what a connection asks of its host from plain public fields, and counts the events it
 * reports. A test sets the client id and the wait beforehand and reads the counters afterwards.
 * The calls about chatback authorization are accepted and ignored. A null account with a fixed id
 * and buddy goes with it for logins.
 */
#pragma once

#include "zylserverconnection.h"
#include "zylserverconnectionhost.h"

#include "support/fakes/null_contactlist.h"

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>

#include <QList>

// Stands in for the plug-in front that holds connections: it keeps the
// client id, gives the endpoint, and records what the connections tell it.
class CConnectionHost : public CSmartObjectEx<ISmartObject>,
                        public CopyLogger,
                        public virtual NZylServer::IZylServerConnectionHost
{
public:
    explicit CConnectionHost(NZylServer::Endpoint a_endpoint)
        : m_endpoint(std::move(a_endpoint))
    {
    }

    int getCurrentClientId() const override { return clientId; }
    void setCurrentClientId(int a_clientId) override { clientId = a_clientId; }
    NZylServer::Endpoint endpoint() const override { return m_endpoint; }
    // The fixture's destructor waits for this count to rise, so each close has to be reported
    // here.
    void connectionClosed(Ptr<NZylServer::CZylServerConnection> const&) override { ++closedCount; }
    void addConnectionForChatbackAuthorize(
        Ptr<NZylServer::CZylServerConnection> const&, QSet<Ptr<IAccount>> const&) override
    {
    }
    void removeConnectionForChatbackAuthorize(Ptr<NZylServer::CZylServerConnection> const&) override { }
    void addChatbackAuthorizeCookieBots(QSet<Buddy> const&) override { }
    void streamPastBound(Ptr<NZylServer::CZylServerConnection> const&) override { ++pastBound; }
    std::chrono::milliseconds connectWait(Ptr<IZylAccount> const&) const override { return wait; }

    int clientId = 0;
    int closedCount = 0;
    int pastBound = 0;
    std::chrono::milliseconds wait { 0 };

private:
    NZylServer::Endpoint m_endpoint;
};

// A protocol account of the fake protocol, "123456".
class CFakeProtocolAccount : public CNullAccount
{
public:
    // The id is the buddy's protocol and name joined by a colon; keep the two methods in step.
    QString id() const override { return QStringLiteral("fake:123456"); }
    Buddy buddy() const override { return Buddy { QStringLiteral("123456"), QStringLiteral("fake") }; }
};
