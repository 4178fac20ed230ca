/*
 * Records the set-up calls of a history query as text and plays back scripted results. process()
 * returns before anything is delivered; conversations, then messages, then progress() follow from
 * the event loop.
 */
#include "fake_history_plugin.h"

#include <QTimer>

void CFakeHistoryQuery::addTalker(Ptr<ITalker> const& a_talker)
{
    // A null talker is recorded too, with nothing after the space.
    calls.append(QStringLiteral("addTalker ") + (a_talker ? a_talker->uin() : QString()));
}

void CFakeHistoryQuery::addTalker(Buddy const& a_buddy)
{
    calls.append(QStringLiteral("addTalker ") + a_buddy.uin);
}

void CFakeHistoryQuery::setPeriod(QDateTime const& a_from, QDateTime const& a_to)
{
    calls.append(QStringLiteral("setPeriod ") + a_from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QLatin1Char(' ') + a_to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void CFakeHistoryQuery::setPattern(QString const& a_pattern)
{
    calls.append(QStringLiteral("setPattern ") + a_pattern);
}

void CFakeHistoryQuery::setLast(int a_last)
{
    calls.append(QStringLiteral("setLast ") + QString::number(a_last));
}

void CFakeHistoryQuery::process()
{
    calls.append(QStringLiteral("process"));
    // The timer is bound to this query, so a query destroyed earlier delivers nothing.
    QTimer::singleShot(0, this, &CFakeHistoryQuery::deliver);
}

void CFakeHistoryQuery::fail()
{
    emit error();
}

void CFakeHistoryQuery::deliver()
{
    for (Ptr<IConversation> const& found : qAsConst(conversations))
        emit conversation(found);
    for (Ptr<IMessage> const& found : qAsConst(messages))
        emit message(found);
    emit progress();
}

Ptr<IHistoryQuery> CFakeHistoryPlugin::createQuery(Ptr<IZylAccount> const&)
{
    if (answerNull)
        return Ptr<IHistoryQuery>();
    Ptr<CFakeHistoryQuery> const query = _new_ptr(new CFakeHistoryQuery);
    // The list is copied and not cleared: later queries get the same messages until the test
    // changes it.
    query->messages = nextMessages;
    queries.append(query);
    return query;
}
