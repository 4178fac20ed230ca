#include "ui/contactlist/fakes/contactlist_world.h"

#include "model.h"
#include "support/loadaverage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTimeLine>
#include <QTreeView>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kModelBenchGroups = 20;
constexpr int kModelBenchViewWidth = 300;
constexpr int kModelBenchViewHeight = 900;
constexpr int kModelBenchSettleTurns = 3;
// Each keystroke adds one letter of this word, then it starts again.
QString const kModelBenchWord = QStringLiteral("anna1");
// The goals: the build and its frame within twice the tree view's, no turn
// of the event loop in a keystroke longer than a 16 ms frame, the result
// painted within 100 ms of the key, and 5 kB of heap per contact.
constexpr double kModelBenchBuildGoal = 2.0;
constexpr double kModelBenchStallGoalMs = 16.0;
constexpr double kModelBenchKeyToPaintGoalMs = 100.0;
constexpr double kModelBenchKbPerContactGoal = 5.0;

double elapsedMs(std::function<void()> const& a_work)
{
    QElapsedTimer timer;
    timer.start();
    a_work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The heap in use, in bytes: the allocator's own count does not depend on
// what the kernel pages in.
double heapBytes()
{
    malloc_trim(0);
    return double(mallinfo2().uordblks);
}

QString modelBenchCaption(int a_index)
{
    static QStringList const stems { QStringLiteral("Anna"), QStringLiteral("Иван"), QStringLiteral("boris"),
        QStringLiteral("Мария"), QStringLiteral("Zoe"), QStringLiteral("анна") };
    return stems.at(a_index % stems.size()) + QString::number(a_index);
}

QString modelBenchFilter(int64_t a_keystroke)
{
    return kModelBenchWord.left(int(a_keystroke % kModelBenchWord.size()) + 1);
}

// The fixture's account with the benchmark's contact list: every group
// stored expanded, statuses spread over 0 to 8, one protocol contact each.
void fillModelBenchWorld(CContactListWorld& a_world, int a_perGroup)
{
    int index = 0;
    for (int g = 0; g < kModelBenchGroups; ++g) {
        CListGroup* const group = a_world.addGroup(QStringLiteral("Группа %1").arg(g));
        group->setPropertyValue(QStringLiteral("expanded"), true, NContactList::CModel::kViewProperties);
        for (int c = 0; c < a_perGroup; ++c, ++index)
            a_world.addZylContact(
                modelBenchCaption(index), index % 9, { group }, { QString::number(100000 + index * 7) });
    }
}

// One frame of the widget as the screen would get it.
void renderModelBenchFrame(QWidget& a_widget)
{
    QImage frame(kModelBenchViewWidth, kModelBenchViewHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    a_widget.render(&painter);
    benchmark::DoNotOptimize(frame.bits());
}

// The view over the fixture's scene, as the contact list window makes it.
struct CModelBenchView
{
    explicit CModelBenchView(CContactListWorld& a_world)
        : view(&a_world.scene)
    {
        view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        view.resize(kModelBenchViewWidth, kModelBenchViewHeight);
        view.show();
        QCoreApplication::processEvents();
    }

    QGraphicsView view;
};

// The event loop idle again: the layout's animation ended, the view painted.
void settleModelBench(NContactList::CModel& a_model)
{
    while (a_model.timeLine()->state() == QTimeLine::Running)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The animation's end corrects the scene's rectangle, and the view
    // paints that in the turn after.
    for (int turn = 0; turn < kModelBenchSettleTurns; ++turn)
        QCoreApplication::processEvents();
}

// The model built, filtered, sorted and laid out, its first frame shown.
std::unique_ptr<NContactList::CModel> buildModelBenchModel(CContactListWorld& a_world, QGraphicsView& a_view)
{
    auto model = a_world.makeModel();
    model->setGroupsVisible(1);
    model->runDeferredPass();
    renderModelBenchFrame(a_view);
    return model;
}

// Presence first, then caption, as the contact list sorts.
class CModelBenchProxy : public QSortFilterProxyModel
{
public:
    static constexpr int kStatusColumn = 1;

protected:
    bool lessThan(QModelIndex const& a_left, QModelIndex const& a_right) const override
    {
        int const left = a_left.siblingAtColumn(kStatusColumn).data().toInt();
        int const right = a_right.siblingAtColumn(kStatusColumn).data().toInt();
        if (left != right)
            return left > right;
        return a_left.siblingAtColumn(0).data().toString() < a_right.siblingAtColumn(0).data().toString();
    }
};

// The baseline: the same groups and contacts in a standard item model,
// sorted and filtered by a proxy, shown expanded in a tree view.
struct CModelBenchBaseline
{
    explicit CModelBenchBaseline(int a_perGroup)
    {
        int index = 0;
        for (int g = 0; g < kModelBenchGroups; ++g) {
            auto* const group = new QStandardItem(QStringLiteral("Группа %1").arg(g));
            for (int c = 0; c < a_perGroup; ++c, ++index)
                group->appendRow(
                    { new QStandardItem(modelBenchCaption(index)), new QStandardItem(QString::number(index % 9)),
                        new QStandardItem(QString::number(100000 + index * 7)) });
            source.appendRow(group);
        }
        proxy.setRecursiveFilteringEnabled(true);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setFilterKeyColumn(-1);
        proxy.setSourceModel(&source);
        proxy.sort(0);
        tree.setModel(&proxy);
        tree.resize(kModelBenchViewWidth, kModelBenchViewHeight);
        tree.expandAll();
    }

    QStandardItemModel source;
    CModelBenchProxy proxy;
    QTreeView tree;
};

// The build and first frame of the list against the tree view's, both in
// each iteration.
void BM_ContactListBuild(benchmark::State& a_state)
{
    int const perGroup = int(a_state.range(0));
    CContactListWorld world;
    fillModelBenchWorld(world, perGroup);
    CModelBenchView shown(world);
    double listMs = 0;
    double baselineMs = 0;
    for (auto _ : a_state) {
        std::unique_ptr<NContactList::CModel> model;
        double const ms = elapsedMs([&] { model = buildModelBenchModel(world, shown.view); });
        std::unique_ptr<CModelBenchBaseline> baseline;
        double const treeMs = elapsedMs([&] {
            baseline = std::make_unique<CModelBenchBaseline>(perGroup);
            renderModelBenchFrame(baseline->tree);
        });
        a_state.SetIterationTime(ms / 1e3);
        listMs += ms;
        baselineMs += treeMs;
        model.reset();
        baseline.reset();
    }
    a_state.counters["contacts"] = double(kModelBenchGroups * perGroup);
    a_state.counters["baseline_ms"] = baselineMs / double(a_state.iterations());
    a_state.counters["ratio"] = listMs / baselineMs;
    a_state.counters["goal"] = kModelBenchBuildGoal;
    a_state.counters["load1"] = lastMinuteLoad();
}

// One keystroke as the event loop runs it: the filter's slices, then the
// frame. Its longest turn is the stall the user sees; the tree view filters
// and paints the same word in the same run.
void BM_ContactListKeystroke(benchmark::State& a_state)
{
    int const perGroup = int(a_state.range(0));
    CContactListWorld world;
    fillModelBenchWorld(world, perGroup);
    CModelBenchView shown(world);
    auto const model = buildModelBenchModel(world, shown.view);
    CModelBenchBaseline baseline(perGroup);
    int64_t keystroke = 0;
    double longestStallMs = 0;
    double keyToPaintMs = 0;
    double baselineMs = 0;
    for (auto _ : a_state) {
        // The filter line waits half a second for the typing to pause: the
        // last keystroke's animation and paint are over by the next.
        settleModelBench(*model);
        QString const filter = modelBenchFilter(keystroke++);
        double stallMs = elapsedMs([&] { model->setNameFilter(filter); });
        double totalMs = stallMs;
        while (model->isFilterPassPending()) {
            double const turnMs = elapsedMs([] { QCoreApplication::processEvents(); });
            stallMs = std::max(stallMs, turnMs);
            totalMs += turnMs;
        }
        double const paintMs = elapsedMs([&] { renderModelBenchFrame(shown.view); });
        stallMs = std::max(stallMs, paintMs);
        totalMs += paintMs;
        a_state.SetIterationTime(totalMs / 1e3);
        longestStallMs = std::max(longestStallMs, stallMs);
        keyToPaintMs = std::max(keyToPaintMs, totalMs);
        baselineMs += elapsedMs([&] {
            baseline.proxy.setFilterFixedString(filter);
            renderModelBenchFrame(baseline.tree);
        });
    }
    a_state.counters["longest_stall_ms"] = longestStallMs;
    a_state.counters["stall_goal_ms"] = kModelBenchStallGoalMs;
    a_state.counters["stall_ratio"] = longestStallMs / kModelBenchStallGoalMs;
    a_state.counters["key_to_paint_ms"] = keyToPaintMs;
    a_state.counters["key_to_paint_goal_ms"] = kModelBenchKeyToPaintGoalMs;
    a_state.counters["baseline_ms"] = baselineMs / double(a_state.iterations());
    a_state.counters["load1"] = lastMinuteLoad();
}

// The heap that the list's model and scene take per contact, against the
// tree view's over the same contacts.
void BM_ContactListMemory(benchmark::State& a_state)
{
    int const perGroup = int(a_state.range(0));
    double const contacts = double(kModelBenchGroups * perGroup);
    CContactListWorld world;
    fillModelBenchWorld(world, perGroup);
    CModelBenchView shown(world);
    double listBytes = 0;
    double baselineBytes = 0;
    for (auto _ : a_state) {
        double const before = heapBytes();
        auto model = buildModelBenchModel(world, shown.view);
        double const withList = heapBytes();
        auto baseline = std::make_unique<CModelBenchBaseline>(perGroup);
        renderModelBenchFrame(baseline->tree);
        listBytes = withList - before;
        baselineBytes = heapBytes() - withList;
        model.reset();
        baseline.reset();
    }
    a_state.counters["kB_per_contact"] = listBytes / contacts / 1024;
    a_state.counters["goal_kB"] = kModelBenchKbPerContactGoal;
    a_state.counters["baseline_kB_per_contact"] = baselineBytes / contacts / 1024;
    a_state.counters["ratio"] = listBytes / baselineBytes;
    a_state.counters["load1"] = lastMinuteLoad();
}

} // namespace

// 500 and 1000 contacts in each of the 20 groups: 10,000 and 20,000; the
// keystroke also at 5000 each, 100,000.
BENCHMARK(BM_ContactListBuild)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactListKeystroke)->Arg(500)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactListMemory)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
