/*
 * Follows queries from launch to their end: errors pile up, callbacks or errbacks are called,
 * chained queries start or fail in turn, and deletion is left for later. CScriptedQuery ends as
 * its script says, or waits for finish() when it has none. CEndListener notes each end as text
 * made of the outcome, the name and the error number, so a test can compare the whole course as
 * one list. Ended queries live until runDeferredDeletes(), and whatever a test reads from them has
 * to be read before that.
 */
#include "fakes/connection_fixture.h"
#include <zyl/network/queryerror.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace NZylNetwork;
using Error = NErrors::ProtocolErrors;

namespace {

// Global because Qt takes the message handler as a plain function pointer, which cannot carry any
// state.
QList<QString> g_debugLines;

void keepDebugLine(QtMsgType a_type, QMessageLogContext const&, QString const& a_text)
{
    if (a_type == QtDebugMsg)
        g_debugLines << a_text;
}

// Records, from the queries' slots, what ended and whether the query was
// still there to be read.
class CEndListener : public QObject
{
    Q_OBJECT
public:
    QStringList ends;

public slots:
    void onComplete() { ends << QStringLiteral("complete ") + readSender(); }
    void onFailed() { ends << QStringLiteral("failed ") + readSender(); }

private:
    QString readSender() const
    {
        // sender() is set only while a slot runs from a signal. A query already reduced to a bare
        // QObject by its destructor would fail the cast and leave the text after the outcome
        // empty.
        auto const* const query = qobject_cast<CQuery*>(sender());
        return query ? query->objectName() + QLatin1Char('/') + QString::number(query->lastError()) : QString();
    }
};

// With the default script the query stays held after launch() until finish() is called.
CScriptedQuery* namedQuery(QObject* a_parent, QString const& a_name, QueryScript a_script = {})
{
    auto* const query = new CScriptedQuery(a_parent, a_script);
    query->setObjectName(a_name);
    return query;
}

TEST(QueryTest, ErrorsAreKeptNewestFirst)
{
    // May live on the stack because it is never launched, so it never ends and is never due for
    // deletion.
    CScriptedQuery query(nullptr, {});
    EXPECT_FALSE(query.hasErrors());
    EXPECT_EQ(Error::NoError, query.lastError());

    query.addError(Error::AlreadyInProgress);
    query.addError(Error::UnknownError);
    EXPECT_EQ((QList<Error> { Error::UnknownError, Error::AlreadyInProgress }), query.errors());
    EXPECT_EQ(Error::UnknownError, query.lastError());
    EXPECT_TRUE(query.hasErrors());
}

TEST(QueryTest, AnEndedQueryIsReadableInItsSlotsAndDeletedLater)
{
    CEndListener listener;
    // The query deletes itself after its end, so it is watched through a QPointer and not owned.
    QPointer<CQuery> const query = namedQuery(nullptr, QStringLiteral("a"));
    query->setActionCookie(7);
    ASSERT_TRUE(query->addCallback(&listener, SLOT(onComplete())));
    ASSERT_TRUE(query->addErrback(&listener, SLOT(onFailed())));
    EXPECT_FALSE(query->addCallback(&listener, SLOT(noSuchSlot())));

    query->launch();
    EXPECT_TRUE(listener.ends.isEmpty()) << "a held query has not ended";
    static_cast<CScriptedQuery*>(query.data())->finish();
    EXPECT_EQ(QStringList { "complete a/0" }, listener.ends);
    // The slots have returned and the query is still whole, its cookie included; only the deferred
    // delete removes it.
    ASSERT_TRUE(query);
    EXPECT_TRUE(query->hasEnded());
    EXPECT_EQ(quint64(7), query->actionCookie());
    runDeferredDeletes();
    EXPECT_FALSE(query);
}

TEST(QueryTest, AQueryErrorFailsInsideStartHeardOrNot)
{
    CEndListener listener;
    QPointer<CQuery> const heard = new CQueryError(nullptr, Error::NotConnected);
    heard->setObjectName(QStringLiteral("heard"));
    ASSERT_TRUE(heard->addErrback(&listener, SLOT(onFailed())));
    heard->launch();
    // The error arrives before launch() returns, so the errback had to be connected first. 9 is
    // the number of NotConnected.
    EXPECT_EQ(QStringList { "failed heard/9" }, listener.ends);

    QPointer<CQuery> const unheard = new CMessageSendError(nullptr, Error::NotConnected);
    unheard->launch();
    // Connecting after the end still succeeds, but the failure is not repeated, so the list keeps
    // its one entry.
    ASSERT_TRUE(unheard->addErrback(&listener, SLOT(onFailed())));
    EXPECT_EQ(1, listener.ends.size());
    runDeferredDeletes();
    EXPECT_FALSE(heard);
    EXPECT_FALSE(unheard);
}

TEST(QueryTest, AChainStartsEachQueryAfterTheOneBeforeAndFailsTheRestUnstarted)
{
    CEndListener listener;
    CScriptedQuery* const first = namedQuery(nullptr, QStringLiteral("a"), { QueryScript::Complete });
    CScriptedQuery* const second = namedQuery(nullptr, QStringLiteral("b"), { QueryScript::Fail, Error::NotFound });
    CScriptedQuery* const third = namedQuery(nullptr, QStringLiteral("c"), { QueryScript::Complete });
    for (CQuery* query : { first, second, third }) {
        query->addCallback(&listener, SLOT(onComplete()));
        query->addErrback(&listener, SLOT(onFailed()));
    }
    // Linked before the launch, because the first query completes inside launch() and starts its
    // successor from there.
    ASSERT_TRUE(first->addNextQuery(second));
    ASSERT_TRUE(second->addNextQuery(third));

    first->launch();
    // a completes and starts b; b fails with NotFound, number 8; c is failed without being started
    // and has no error of its own, hence 0.
    EXPECT_EQ((QStringList { "complete a/0", "failed b/8", "failed c/0" }), listener.ends);
    EXPECT_EQ(1, second->starts);
    EXPECT_EQ(0, third->starts);
    runDeferredDeletes();
}

TEST(QueryTest, AQueryFailsOnceWhenItsOwnerGoesAndAnEndedOneNotAgain)
{
    CEndListener listener;
    // Held by a pointer so that the owner can be destroyed at a chosen moment, with one query
    // running, one waiting and one ended.
    auto owner = std::make_unique<QObject>();
    CScriptedQuery* const running = namedQuery(owner.get(), QStringLiteral("running"));
    CScriptedQuery* const next = namedQuery(owner.get(), QStringLiteral("next"));
    CScriptedQuery* const done = namedQuery(owner.get(), QStringLiteral("done"), { QueryScript::Complete });
    for (CQuery* query : { running, next, done }) {
        query->addCallback(&listener, SLOT(onComplete()));
        query->addErrback(&listener, SLOT(onFailed()));
    }
    running->addNextQuery(next);
    running->launch();
    // Ends at once, so its entry comes first in the list; the owner's end must not add a second
    // one for it.
    done->launch();

    owner.reset();
    // The chain fails next before the owner's own signal reaches it, and
    // the owner's signal then finds it ended.
    EXPECT_EQ((QStringList { "complete done/0", "failed running/0", "failed next/0" }), listener.ends);
    runDeferredDeletes();
}

TEST(QueryTest, AProtocolExceptionOutOfStartFailsTheQueryWithUnknownError)
{
    CEndListener listener;
    CScriptedQuery* const query = namedQuery(nullptr, QStringLiteral("q"), { QueryScript::Throw });
    query->addErrback(&listener, SLOT(onFailed()));
    g_debugLines.clear();
    // Installed around the launch alone and put back before the checks, so that no other debug
    // output is counted. The EXPECT between the two does not return on failure, so the old handler
    // is restored either way.
    QtMessageHandler const previous = qInstallMessageHandler(keepDebugLine);
    EXPECT_NO_THROW(query->launch());
    qInstallMessageHandler(previous);

    // 16 is the number of UnknownError: the query ends through its errback as with any other
    // failure.
    EXPECT_EQ(QStringList { "failed q/16" }, listener.ends);
    ASSERT_EQ(1, g_debugLines.size());
    EXPECT_TRUE(g_debugLines.first().startsWith(QStringLiteral("DEBUG_BREAK( !\"a protocol exception left")));
    runDeferredDeletes();
}

} // namespace

#include "query_test.moc"
