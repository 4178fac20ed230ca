#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylmessagefilter.h>
#include <zyl/protocol/protocolrecords.h>

#include <QMap>
#include <QSet>
#include <QString>

class IAccount;

namespace NZylServer {

class CZylServerConnection;

// Takes the messages of the service's bots out of the incoming flow, ahead
// of every other filter: they carry an authorisation cookie, which goes to
// the connection waiting for the receiving account and nowhere else (not
// to the user, not to a log).
class CBotAuthorizationFilter : public CSmartObjectEx<ISmartObject>, public virtual IZylMessageFilter
{
public:
    static constexpr int kPriority = 10;

    bool reject(Ptr<IMessage> const& a_message) override;
    int priority() const override { return kPriority; }

    // The connection gets the cookies of the accounts, in place of an
    // earlier one.
    void addWaitingConnection(Ptr<CZylServerConnection> const& a_connection, QSet<Ptr<IAccount>> const& a_accounts);
    void removeWaitingConnection(Ptr<CZylServerConnection> const& a_connection);
    void addKnownBots(QSet<Buddy> const& a_bots) { m_knownBots.unite(a_bots); }
    QSet<Buddy> knownBots() const { return m_knownBots; }

    bool isKnownBot(Buddy const& a_sender) const;

private:
    QMap<Ptr<IAccount>, Ptr<CZylServerConnection>> m_waitingConnections;
    QSet<Buddy> m_knownBots;
};

// The cookie of a bot's text: from `Cookie: "` to the end, without any
// "Cookie:" or double quote, trimmed. A text without the pattern is taken
// whole.
QString cutChatbackCookie(QString const& a_text);

} // namespace NZylServer
