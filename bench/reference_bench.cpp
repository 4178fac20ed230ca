#include <weftline/reference/weak.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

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

// A weak set whose objects all die, as a large contact list does at its
// close, against a std::set of as many pointers emptied one by one: the
// cost per object must not grow with the set.
void BM_WeakSetObjectsDie(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        a_state.PauseTiming();
        std::vector<Ptr<CTarget>> objects;
        objects.reserve(size_t(a_state.range(0)));
        weak_set<CTarget> set;
        for (int i = 0; i < a_state.range(0); ++i) {
            objects.push_back(_new_ptr(new CTarget));
            set.insert(objects.back());
        }
        a_state.ResumeTiming();
        // Last first: the set is ordered by address, so the newest objects
        // lie at its far end.
        while (!objects.empty())
            objects.pop_back();
        benchmark::DoNotOptimize(set.size());
    }
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(0));
}
BENCHMARK(BM_WeakSetObjectsDie)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StdSetErased(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        a_state.PauseTiming();
        std::vector<int> objects(size_t(a_state.range(0)));
        std::set<int*> set;
        for (int& object : objects)
            set.insert(&object);
        a_state.ResumeTiming();
        for (int& object : objects)
            set.erase(&object);
        benchmark::DoNotOptimize(set.size());
    }
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(0));
}
BENCHMARK(BM_StdSetErased)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A weak map whose objects all die, as an account's cache of 40,000
// strangers' contacts does at its close, against a std::map of as many
// entries erased by key one by one; ordered and hashed, as the caches are.
template <class Map> void weakMapObjectsDie(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        a_state.PauseTiming();
        std::vector<Ptr<CTarget>> objects;
        objects.reserve(size_t(a_state.range(0)));
        Map map;
        for (int i = 0; i < a_state.range(0); ++i) {
            objects.push_back(_new_ptr(new CTarget));
            map.insert(i, objects.back());
        }
        a_state.ResumeTiming();
        // Last first: the newest keys lie at the ordered map's far end.
        while (!objects.empty())
            objects.pop_back();
        benchmark::DoNotOptimize(map.size());
    }
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(0));
}

void BM_WeakMapObjectsDie(benchmark::State& a_state)
{
    weakMapObjectsDie<weak_map<int, CTarget>>(a_state);
}
BENCHMARK(BM_WeakMapObjectsDie)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_HashedWeakMapObjectsDie(benchmark::State& a_state)
{
    weakMapObjectsDie<weak_map<int, CTarget, std::unordered_map<int, CTarget*>>>(a_state);
}
BENCHMARK(BM_HashedWeakMapObjectsDie)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_StdMapErased(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        a_state.PauseTiming();
        std::vector<int> objects(size_t(a_state.range(0)));
        std::map<int, int*> map;
        for (int i = 0; i < a_state.range(0); ++i)
            map.emplace(i, &objects[size_t(i)]);
        a_state.ResumeTiming();
        for (int i = a_state.range(0) - 1; i >= 0; --i)
            map.erase(i);
        benchmark::DoNotOptimize(map.size());
    }
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(0));
}
BENCHMARK(BM_StdMapErased)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
