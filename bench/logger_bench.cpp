// A log statement that the enabled flag excludes, against an empty loop:
// the ratio of the two is the cost of leaving statements in hot code.

#include <weftline/logger/log.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::wstring expensiveText(int a_value)
{
    return std::wstring(64, L'x') + std::to_wstring(a_value);
}

void BM_EmptyLoop(benchmark::State& a_state)
{
    int i = 0;
    for (auto _ : a_state) {
        ++i;
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(BM_EmptyLoop);

void BM_DisabledStatement(benchmark::State& a_state)
{
    logger()->enable(false);
    int i = 0;
    for (auto _ : a_state) {
        ++i;
        benchmark::DoNotOptimize(i);
        LOG_DEBUG << L"never built " << expensiveText(i);
    }
}
BENCHMARK(BM_DisabledStatement);

} // namespace

BENCHMARK_MAIN();
