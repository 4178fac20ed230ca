#pragma once

#include "core/zylserver/fakes/connection_host.h"
#include "core/zylserver/fakes/stream_world.h"

#include "components/zylserverping.h"
#include "zylserverconnection.h"

#include "support/recording_sink.h"

#include <weftline/application/time_seam.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/kernel/iaccount.h>

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <optional>

// Records whether a record of the level starting so was written, keeping
// what was taken in a_seen.
inline bool logged(int a_level, std::wstring const& a_start, std::vector<CRecordingSink::Record>& a_seen)
{
    std::vector<CRecordingSink::Record> records = logRecords().take();
    // Records already taken stay in a_seen and are searched again, so one that came while another
    // was awaited is still found. A repeated wait for the same start therefore succeeds at once.
    a_seen.insert(a_seen.end(), records.begin(), records.end());
    return std::any_of(a_seen.begin(), a_seen.end(), [&](CRecordingSink::Record const& a_record) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        return a_record.level == a_level && a_record.message.rfind(a_start, 0) == 0;
    });
}

// A stand-in of the service and one connection to it, the intervals at
// 1/100.
class CConnectionFixture : public ::testing::Test
{
protected:
    using CZylServerConnection = NZylServer::CZylServerConnection;

    CConnectionFixture()
        : host(_new_ptr(new CConnectionHost(world.endpoint())))
    {
        // Drops what the setup logged, so a test sees only records written after it began.
        logRecords().take();
    }

    ~CConnectionFixture() override
    {
        // The count is read before close(), as the host may be told during that call; read later,
        // it would leave the wait below without an increase to see.
        int const closed = host->closedCount;
        connection->close();
        CStreamWorld::waitFor([&] { return host->closedCount > closed; });
        connection = nullptr;
        // Lets queued events run after the connection is released, before the other members go.
        QTest::qWait(0);
    }

    Ptr<CZylServerConnection> makeConnection()
    {
        Ptr<CZylServerConnection> const made = _new_ptr(new CZylServerConnection(host))->init(nullptr);
        // With a fixed counter a test knows which number a ping carries.
        made->pinger()->setCounterSource([] { return 100; });
        return made;
    }

    // Whether the connection came up; ends as soon as it succeeds or fails.
    bool connect()
    {
        // The callbacks share ownership of the outcome, so one that fires after the wait has given
        // up still writes to live memory.
        auto const outcome = std::make_shared<std::optional<bool>>();
        sequence::deferred_result<void> const result = connection->connectToServer();
        result.add_callback([outcome] { outcome->emplace(true); });
        result.add_exception_callback([outcome](sequence::exception) { outcome->emplace(false); });
        // A wait that runs out gives false before the empty optional could be read.
        return CStreamWorld::waitFor([&] { return outcome->has_value(); }) && **outcome;
    }

    QStringList methods() const
    {
        QStringList result;
        for (NSandbox::RecordedRequest const& request : world.service.requests())
            result << request.method;
        return result;
    }

    // Waits until the record has been written.
    bool waitForRecord(int a_level, std::wstring const& a_start)
    {
        return CStreamWorld::waitFor([&] { return logged(a_level, a_start, seen); });
    }

    // Success gives a default exception. So does a wait that runs out, but then the failed EXPECT
    // marks the test.
    sequence::exception login(QString const& a_cookie, Ptr<CZylServerConnection> const& a_connection)
    {
        auto const outcome = std::make_shared<std::optional<sequence::exception>>();
        sequence::deferred_result<void> const result
            = a_connection->login(qMakePair(Ptr<IAccount>(_new_ptr(new CFakeProtocolAccount)), a_cookie));
        result.add_callback([outcome] { outcome->emplace(); });
        result.add_exception_callback([outcome](sequence::exception a_error) { outcome->emplace(a_error); });
        EXPECT_TRUE(CStreamWorld::waitFor([&] { return outcome->has_value(); }));
        return outcome->value_or(sequence::exception());
    }

    // Waits for the result; its value, or the failure in a_error.
    template <class T>
    std::optional<T> await(sequence::deferred_result<T> const& a_result, sequence::exception& a_error)
    {
        auto value = std::make_shared<std::optional<T>>();
        auto failure = std::make_shared<std::optional<sequence::exception>>();
        a_result.add_callback([value](T a_value) { value->emplace(a_value); });
        a_result.add_exception_callback([failure](sequence::exception a_failure) { failure->emplace(a_failure); });
        EXPECT_TRUE(CStreamWorld::waitFor([&] { return value->has_value() || failure->has_value(); }));
        // a_error is written only on failure, so the caller should pass in a fresh one. The
        // returned optional is then empty.
        if (failure->has_value())
            a_error = **failure;
        return *value;
    }

    sequence::exception awaitVoid(sequence::deferred_result<void> const& a_result)
    {
        auto failure = std::make_shared<std::optional<sequence::exception>>();
        // A default exception stands for success, so one optional can hold either outcome.
        a_result.add_callback([failure] { failure->emplace(); });
        a_result.add_exception_callback([failure](sequence::exception a_failure) { failure->emplace(a_failure); });
        EXPECT_TRUE(CStreamWorld::waitFor([&] { return failure->has_value(); }));
        return failure->value_or(sequence::exception());
    }

    NSandbox::RecordedRequest lastRequest(QString const& a_method) const
    {
        QList<NSandbox::RecordedRequest> const requests = world.service.requests();
        // Searched from the end, so the latest request of the method wins; with none, a default
        // record is returned.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->method == a_method)
                return *it;
        }
        return NSandbox::RecordedRequest();
    }

    // Declared first so that the shortened intervals hold before anything else is built and until
    // all of it is gone.
    timeSeam::CScopedScale scale { 0.01 };
    CStreamWorld world;
    Ptr<CConnectionHost> host;
    // makeConnection() uses host, which must stay declared above.
    Ptr<CZylServerConnection> connection = makeConnection();
    std::vector<CRecordingSink::Record> seen;
};
