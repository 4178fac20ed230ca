/*
 * Recognises messages from known bots, takes the cookie out of their text and hands it to the
 * connection registered for the receiving account. Connections register with
 * addWaitingConnection() before the bot's message comes, and stay registered until removed or
 * replaced. reject() works from the sender first, so the text of other messages is not read here.
 */
#include "botauthorizationfilter.h"

#include "zylserverconnection.h"
#include "zylserverstream.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/italker.h>

#include <QRegularExpression>

namespace NZylServer {

namespace {

QString const kJabberNetwork = QStringLiteral("jabber");

// A jabber bot's uin may carry "/resource"; its sender's uin is the bare
// address.
bool isSameBot(Buddy const& a_bot, Buddy const& a_sender)
{
    if (a_bot.uin == a_sender.uin && a_bot.net == a_sender.net)
        return true;
    // Only the bot's side is cut: a known "bot/home" matches the sender "bot", but a known "bot"
    // does not match the sender "bot/home".
    return a_bot.net == kJabberNetwork && a_sender.net == kJabberNetwork
        && a_bot.uin.section(QLatin1Char('/'), 0, 0) == a_sender.uin;
}

} // namespace

QString cutChatbackCookie(QString const& a_text)
{
    // DotMatchesEverything: a cookie may run over line breaks.
    static QRegularExpression const pattern(
        QStringLiteral("Cookie: \".*\""), QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch const match = pattern.match(a_text);
    // From `Hello Cookie: "a1"` this keeps `Cookie: "a1"`; the removals leave ` a1`, and trimming
    // gives `a1`.
    QString cookie = match.hasMatch() ? a_text.mid(match.capturedStart()) : a_text;
    cookie.remove(QStringLiteral("Cookie:"));
    cookie.remove(QLatin1Char('"'));
    return cookie.trimmed();
}

bool CBotAuthorizationFilter::isKnownBot(Buddy const& a_sender) const
{
    // A scan and not a set lookup, because a lookup would miss the bots known with a resource.
    for (Buddy const& bot : m_knownBots) {
        if (isSameBot(bot, a_sender))
            return true;
    }
    return false;
}

bool CBotAuthorizationFilter::reject(Ptr<IMessage> const& a_message)
{
    Ptr<ITalker> const from = a_message->from();
    Buddy const sender = from ? from->buddy() : Buddy();
    LOG_TRACE << L"try message for cookie from " << sender;
    if (!isKnownBot(sender))
        return false;
    Ptr<IAccount> const account = check_cast<IAccount>(a_message->to());
    // The text carries the cookie: it is not logged.
    LOG_TRACE << L"try message: ";
    QString const cookie = cutChatbackCookie(a_message->text());
    Ptr<CZylServerConnection> const waiting = m_waitingConnections.value(account);
    if (waiting && !cookie.isEmpty())
        waiting->cookieForChatback(cookie, account);
    // A known bot's message is taken out of the flow even when no connection waits or the cookie
    // is empty.
    return true;
}

void CBotAuthorizationFilter::addWaitingConnection(
    Ptr<CZylServerConnection> const& a_connection, QSet<Ptr<IAccount>> const& a_accounts)
{
    for (Ptr<IAccount> const& account : a_accounts)
        m_waitingConnections.insert(account, a_connection);
}

void CBotAuthorizationFilter::removeWaitingConnection(Ptr<CZylServerConnection> const& a_connection)
{
    // One connection may stand under several accounts, so the walk goes on after a match; erase()
    // already returns the next position.
    for (auto it = m_waitingConnections.begin(); it != m_waitingConnections.end();) {
        if (it.value() == a_connection)
            it = m_waitingConnections.erase(it);
        else
            ++it;
    }
}

} // namespace NZylServer
