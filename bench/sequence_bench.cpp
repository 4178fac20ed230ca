#include <weftline/application/application.h>
#include <weftline/sequence/chain.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QMetaObject>

namespace {

constexpr int kResults = 100000;
constexpr int kChainSteps = 10;

// The program's dispatch as far as deferred results need it.
class CBenchApplication : public QApplication, public NApplication::CApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* a_receiver, QEvent* a_event) override
    {
        if (a_event->type() >= QEvent::User)
            tryQtUserEvent(a_event);
        return QApplication::notify(a_receiver, a_event);
    }
};

template <class F> double secondsOf(F&& a_work)
{
    auto const start = std::chrono::steady_clock::now();
    a_work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline of both: as many lambdas queued with invokeMethod and
// delivered by the event loop, each adding one to the sum.
double queuedLambdas(long& a_sum)
{
    return secondsOf([&a_sum] {
        for (int i = 0; i < kResults; ++i)
            QMetaObject::invokeMethod(
                qApp, [&a_sum] { a_sum += 1; }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents();
    });
}

// 100,000 results completed, each with one callback, against the same number
// of lambdas queued with invokeMethod; both delivered by the event loop.
// "ratio" is deferred results over queued lambdas.
void BM_DeferredResultsAgainstQueuedLambdas(benchmark::State& a_state)
{
    double deferred = 0;
    double queued = 0;
    long sum = 0;
    for (auto _ : a_state) {
        deferred += secondsOf([&] {
            for (int i = 0; i < kResults; ++i) {
                sequence::deferred_result_controller<int> result;
                result.add_callback([&sum](int a_value) { sum += a_value; });
                result.toResult(1);
            }
            QCoreApplication::sendPostedEvents();
        });
        queued += queuedLambdas(sum);
    }
    benchmark::DoNotOptimize(sum);
    a_state.counters["deferred_s"] = deferred / a_state.iterations();
    a_state.counters["queued_s"] = queued / a_state.iterations();
    a_state.counters["ratio"] = deferred / queued;
}
BENCHMARK(BM_DeferredResultsAgainstQueuedLambdas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 10,000 chains of 10 steps each, built, run to their ends and released,
// against 100,000 lambdas queued with invokeMethod: each step is one posted
// callback. "ratio" is chains over queued lambdas.
void BM_ChainStepsAgainstQueuedLambdas(benchmark::State& a_state)
{
    double chains = 0;
    double queued = 0;
    long sum = 0;
    for (auto _ : a_state) {
        chains += secondsOf([&] {
            long const goal = sum + kResults;
            for (int i = 0; i < kResults / kChainSteps; ++i) {
                sequence::node<void, void> chain = sequence::new_started();
                for (int step = 0; step < kChainSteps; ++step)
                    chain = chain.try_([&sum] { sum += 1; });
            }
            // A pass delivers the events posted before it: one step of each chain.
            while (sum < goal)
                QCoreApplication::sendPostedEvents();
        });
        queued += queuedLambdas(sum);
    }
    benchmark::DoNotOptimize(sum);
    a_state.counters["chains_s"] = chains / a_state.iterations();
    a_state.counters["queued_s"] = queued / a_state.iterations();
    a_state.counters["ratio"] = chains / queued;
}
BENCHMARK(BM_ChainStepsAgainstQueuedLambdas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    CBenchApplication application(argc, argv);
    sequence::CEvent::registerType();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
