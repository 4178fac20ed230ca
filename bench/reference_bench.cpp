#include <weftline/reference/weak.h>

#include <benchmark/benchmark.h>

#include <memory>

// Ptr and weak_link against std::shared_ptr and std::weak_ptr doing the same
// work; the ratio between each pair is the figure that matters.

namespace {

class CTarget : public NReference::weak_target
{
};

void BM_PtrCopy(benchmark::State& a_state)
{
    Ptr<CTarget> source = _new_ptr(new CTarget);
    for (auto _ : a_state) {
        Ptr<CTarget> copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_PtrCopy);

void BM_SharedPtrCopy(benchmark::State& a_state)
{
    auto source = std::make_shared<int>(1);
    for (auto _ : a_state) {
        std::shared_ptr<int> copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SharedPtrCopy);

Ptr<CTarget>& sharedTarget()
{
    static Ptr<CTarget> target = _new_ptr(new CTarget);
    return target;
}

void BM_WeakLinkResolve(benchmark::State& a_state)
{
    weak_link<CTarget> link(sharedTarget());
    for (auto _ : a_state) {
        Ptr<CTarget> resolved = *link;
        benchmark::DoNotOptimize(resolved);
    }
}
BENCHMARK(BM_WeakLinkResolve)->Threads(1)->Threads(4)->UseRealTime();

std::shared_ptr<int>& sharedInt()
{
    static auto target = std::make_shared<int>(1);
    return target;
}

void BM_WeakPtrLock(benchmark::State& a_state)
{
    std::weak_ptr<int> link = sharedInt();
    for (auto _ : a_state) {
        std::shared_ptr<int> resolved = link.lock();
        benchmark::DoNotOptimize(resolved);
    }
}
BENCHMARK(BM_WeakPtrLock)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
