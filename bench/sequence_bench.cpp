#include <weftline/application/application.h>
#include <weftline/sequence/deferred_result.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include <QApplication>
#include <QMetaObject>

namespace {

constexpr int kResults = 100000;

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
        queued += secondsOf([&] {
            for (int i = 0; i < kResults; ++i)
                QMetaObject::invokeMethod(
                    qApp, [&sum] { sum += 1; }, Qt::QueuedConnection);
            QCoreApplication::sendPostedEvents();
        });
    }
    benchmark::DoNotOptimize(sum);
    a_state.counters["deferred_s"] = deferred / a_state.iterations();
    a_state.counters["queued_s"] = queued / a_state.iterations();
    a_state.counters["ratio"] = deferred / queued;
}
BENCHMARK(BM_DeferredResultsAgainstQueuedLambdas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
