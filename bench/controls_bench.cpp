/*
 * Times 1,000 string truncations that were each asked for once beforehand, next to a plain QMap
 * lookup of the same text and width pairs. Both benchmarks draw on one request list, built on
 * first use, so their figures cover the same keys. The map hands back the whole text, so it shows
 * the cost of a lookup alone.
 */
#include <zyl/controls/truncatestring.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMap>
#include <QPair>
#include <QStringList>

#include <memory>

namespace {

constexpr int kRequests = 1000;

struct Request
{
    QString text;
    int width;
};

QList<Request> const& requests()
{
    static QList<Request> const all = [] {
        QList<Request> list;
        // The index in the text makes each key distinct; widths run from 60 to 139, so request 85
        // gets 65.
        for (int index = 0; index < kRequests; ++index)
            list.append({ QStringLiteral("Контакт номер %1 с длинным именем").arg(index), 60 + index % 80 });
        return list;
    }();
    return all;
}

QFont const& font()
{
    // Made on the first call, which comes after main has created the application object.
    static QFont const chosen(QStringLiteral("DejaVu Sans"), 10);
    return chosen;
}

// 1,000 requests that the caches already answer.
void cachedTruncation(benchmark::State& a_state)
{
    for (Request const& request : requests())
        zylTruncateString(request.text, font(), request.width);
    for (auto _ : a_state) {
        for (Request const& request : requests())
            benchmark::DoNotOptimize(zylTruncateString(request.text, font(), request.width));
    }
    a_state.SetItemsProcessed(a_state.iterations() * kRequests);
}

// The baseline: the same 1,000 keys looked up in one QMap.
void mapLookups(benchmark::State& a_state)
{
    QMap<QPair<QString, int>, QString> map;
    for (Request const& request : requests())
        map.insert({ request.text, request.width }, request.text);
    for (auto _ : a_state) {
        for (Request const& request : requests())
            benchmark::DoNotOptimize(map.value({ request.text, request.width }));
    }
    a_state.SetItemsProcessed(a_state.iterations() * kRequests);
}

} // namespace

BENCHMARK(mapLookups)->Unit(benchmark::kMicrosecond);
BENCHMARK(cachedTruncation)->Unit(benchmark::kMicrosecond);

// Font metrics need the GUI application object.
int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so the default must be set first; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
