#include "ui/contactlist/fakes/contactlist_world.h"

#include "model.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

namespace {

constexpr int kModelBenchGroups = 20;
constexpr int kModelBenchViewWidth = 300;
constexpr int kModelBenchViewHeight = 900;
// Each keystroke adds one letter of this word, then it starts again.
QString const kModelBenchWord = QStringLiteral("anna1");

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

// The model built, filtered, sorted and laid out, its first frame shown.
std::unique_ptr<NContactList::CModel> buildModelBenchModel(CContactListWorld& a_world, QGraphicsView& a_view)
{
    auto model = a_world.makeModel();
    model->setGroupsVisible(1);
    model->runDeferredPass();
    renderModelBenchFrame(a_view);
    return model;
}

void BM_ContactListBuild(benchmark::State& a_state)
{
    CContactListWorld world;
    fillModelBenchWorld(world, int(a_state.range(0)));
    CModelBenchView shown(world);
    for (auto _ : a_state) {
        auto model = buildModelBenchModel(world, shown.view);
        a_state.PauseTiming();
        model.reset();
        a_state.ResumeTiming();
    }
    a_state.counters["contacts"] = double(kModelBenchGroups * a_state.range(0));
}

void BM_ContactListKeystroke(benchmark::State& a_state)
{
    CContactListWorld world;
    fillModelBenchWorld(world, int(a_state.range(0)));
    CModelBenchView shown(world);
    auto const model = buildModelBenchModel(world, shown.view);
    int64_t keystroke = 0;
    for (auto _ : a_state) {
        model->setNameFilter(modelBenchFilter(keystroke++));
        model->runDeferredPass();
        renderModelBenchFrame(shown.view);
    }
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

void BM_BaselineBuild(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        auto baseline = std::make_unique<CModelBenchBaseline>(int(a_state.range(0)));
        renderModelBenchFrame(baseline->tree);
        a_state.PauseTiming();
        baseline.reset();
        a_state.ResumeTiming();
    }
}

void BM_BaselineKeystroke(benchmark::State& a_state)
{
    CModelBenchBaseline baseline(int(a_state.range(0)));
    int64_t keystroke = 0;
    for (auto _ : a_state) {
        baseline.proxy.setFilterFixedString(modelBenchFilter(keystroke++));
        renderModelBenchFrame(baseline.tree);
    }
}

} // namespace

// 500 and 1000 contacts in each of the 20 groups: 10,000 and 20,000.
BENCHMARK(BM_ContactListBuild)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineBuild)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactListKeystroke)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineKeystroke)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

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
