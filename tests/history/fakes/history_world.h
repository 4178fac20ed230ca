#pragma once

#include "localhistorythread.h"
#include "support/event_wait.h"
#include "support/fakes/null_kernel.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/levels.h>
#include <weftline/logger/object_with_logger.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/historyerrors.h>
#include <zyl/kernel/izylaccount.h>

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A live conversation or message with the two ids the history gives it.
template <class Base> class CIndexed : public Base
{
public:
    quint64 index(CacheIndexType a_type) const override { return known(a_type) ? m_ids[a_type].load() : 0; }
    void setIndex(CacheIndexType a_type, quint64 a_index) override
    {
        if (known(a_type))
            m_ids[a_type] = a_index;
    }

private:
    static bool known(CacheIndexType a_type) { return a_type == LocalIndex || a_type == ServerIndex; }

    std::atomic<quint64> m_ids[2] { { 0 }, { 0 } };
};

using CTestConversation = CIndexed<CNullConversation>;
using CTestMessage = CIndexed<CNullMessage>;

// How a deferred result ended, as its callbacks saw it on the GUI thread,
// and when among the outcomes of the test.
template <class T> struct Outcome
{
    bool done = false;
    bool succeeded = false;
    T value {};
    sequence::exception error;
    int order = 0;

    // The failure's text: a logic error's info, else its what().
    QString errorText() const;
    QVariant errorProperty(char const* a_name) const;
};

// Numbers the outcomes in the order their callbacks run.
int nextOutcomeOrder();

// The end of a_outcome's result: done, and numbered.
template <class T> void endOutcome(Outcome<T>& a_outcome)
{
    a_outcome.done = true;
    a_outcome.order = nextOutcomeOrder();
}

// a_outcome takes a_result's failure, if it fails.
template <class TResult, class T>
void watchFailure(TResult const& a_result, std::shared_ptr<Outcome<T>> const& a_outcome)
{
    a_result.add_exception_callback([a_outcome](sequence::exception const& a_error) {
        a_outcome->error = a_error;
        endOutcome(*a_outcome);
    });
}

template <class T> std::shared_ptr<Outcome<T>> watch(sequence::deferred_result<T> const& a_result)
{
    auto outcome = std::make_shared<Outcome<T>>();
    a_result.add_callback([outcome](T const& a_value) {
        outcome->value = a_value;
        outcome->succeeded = true;
        endOutcome(*outcome);
    });
    watchFailure(a_result, outcome);
    return outcome;
}

std::shared_ptr<Outcome<bool>> watch(sequence::deferred_result<void> const& a_result);

// A worker on "history.sqlite" in a temporary folder of a small Zyl
// account, its tick scaled down, and makers of records and live objects.
// The worker is made in SetUp and not started; the test starts it, after
// queuing what one tick must find, or not.
class HistoryWorld : public testing::Test
{
protected:
    void SetUp() override;
    // Stops the worker when it runs and waits until it is deleted.
    void TearDown() override;

    // A fresh worker on the same folder; the previous one must be stopped.
    void makeWorker(QString const& a_folder = QString());
    void start();
    void stopWorker();

    // Handles events until the condition holds; false after the ceiling.
    static bool waitFor(std::function<bool()> const& a_condition, int a_ceilingMs = int(eventWait::kCeiling.count()));
    template <class T> static bool wait(std::shared_ptr<Outcome<T>> const& a_outcome)
    {
        return waitFor([&a_outcome] { return a_outcome->done; });
    }
    // Waits for the id of a stored conversation.
    quint64 storeConversation(zyl::Conversation const& a_record);

    static zyl::Conversation conversation(
        qint64 a_start = 1300000000, Ptr<IConversation> const& a_live = Ptr<IConversation>(), quint64 a_serverId = 0);
    static zyl::Message message(
        quint64 a_conversation, QString const& a_text, Ptr<IMessage> const& a_live = Ptr<IMessage>());

    QString databasePath() const;
    QVariant value(QString const& a_select) const;

    // Log messages of the level since the last call.
    static std::vector<std::wstring> logged(int a_level);
    static int count(std::vector<std::wstring> const& a_lines, std::wstring const& a_start);

    timeSeam::CScopedScale m_scale { 0.05 };
    QTemporaryDir m_dir;
    CopyLogger m_owner;
    Ptr<IZylAccount> m_account;
    Ptr<NHistory::CLocalHistoryThread> m_worker;
    bool m_started = false;
};

// Lets the records above TRACE through for its lifetime; made while no
// worker runs.
class CScopedLogLevel
{
public:
    explicit CScopedLogLevel(int a_level);
    ~CScopedLogLevel();
    CScopedLogLevel(CScopedLogLevel const&) = delete;
    CScopedLogLevel& operator=(CScopedLogLevel const&) = delete;

private:
    int m_previous;
};

// A second connection to the worker's file, as another process would hold
// one: an exclusive transaction makes the worker's next write wait.
class CBlockingConnection
{
public:
    explicit CBlockingConnection(QString const& a_path);
    ~CBlockingConnection();

    void begin();
    void exec(QString const& a_statement);
    void commit();

private:
    QSqlDatabase m_db;
};
