// A flood of 1,000 messages of one contact into one conversation page over
// the default theme, each through addMessage in its own turn of the event
// loop, until the page holds the last one; against loading the resulting
// page once with setHtml. Also the slowest single addMessage on the full
// page, 2,000 messages against 1,000, and one paint of the view scrolled to
// the end of 1,000 messages against the same paint after 100: what stands
// above the view must not make its paint slower.
#include "messagewebview.h"
#include "messagewindow/fakes/fake_message.h"
#include "messagewindow/fakes/messagewindow_world.h"
#include "support/test_application.h"
#include <weftline/application/wall_clock.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebView>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QString const kFloodText = QStringLiteral("Посмотри www.example.org/page и скажи, что думаешь ");

// 80 characters with a link and a smile.
QString floodInternal(int a_number)
{
    QString text = QStringLiteral("%1 ").arg(a_number) + kFloodText;
    text = text.leftJustified(70, QLatin1Char('.'));
    return QStringLiteral("<mm><p>") + text.left(20) + QStringLiteral("<link>http://www.example.org/page</link> ")
        + text.mid(20, 40) + QStringLiteral(" <sm a=\"smile\" v=\":)\">smile</sm></p></mm>");
}

constexpr int kPaints = 20;

struct FloodResult
{
    double floodMs = 0;
    double slowestMs = 0;
    double paintMs = 0;
    QString html;
};

FloodResult flood(int a_count)
{
    MessageWindowWorld world;
    world.signOn({ QStringLiteral("300") });
    world.window().openMessageWindow(world.zylContact("300"));
    CMessageWebView* const view = world.view("300");
    waitForPage(view);
    Ptr<IContact> const contact = world.contact("300");
    Ptr<ITalker> const account = contact->account();
    QDateTime const now = timeSeam::currentDateTime();
    QList<Ptr<IMessage>> messages;
    for (int i = 0; i < a_count; ++i) {
        QDateTime const created = now.addMSecs(-60000 + 60000 * i / a_count);
        bool const incoming = (i / 10) % 2 == 0;
        auto* const message = new CFakeMessage;
        message->sender = incoming ? Ptr<ITalker>(contact) : account;
        message->receiver = incoming ? account : Ptr<ITalker>(contact);
        message->incoming = incoming;
        message->formatted = floodInternal(i + 1);
        message->created = created;
        messages.append(_new_ptr<IMessage>(message));
    }

    FloodResult result;
    QString const last = QStringLiteral("document.getElementById('mes-%1') != null").arg(a_count);
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    int next = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (next < messages.size()) {
            QElapsedTimer one;
            one.start();
            view->addMessage(messages.at(next++));
            if (next > a_count / 2)
                result.slowestMs = std::max(result.slowestMs, one.nsecsElapsed() / 1e6);
            return;
        }
        if (pageValue(view, last).toBool())
            loop.quit();
    });
    pump.start(0);
    loop.exec();
    result.floodMs = timer.nsecsElapsed() / 1e6;
    view->window()->resize(600, 500);
    waitForPage(view);
    view->repaint();
    QElapsedTimer painting;
    painting.start();
    for (int i = 0; i < kPaints; ++i)
        view->repaint();
    result.paintMs = painting.nsecsElapsed() / 1e6 / kPaints;
    result.html = pageValue(view, QStringLiteral("document.documentElement.outerHTML")).toString();
    return result;
}

double setHtmlBaseline(QString const& a_html)
{
    QWebView view;
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(&view, &QWebView::loadFinished, [&] {
        loaded = true;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    view.setHtml(a_html);
    if (!loaded)
        loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

void messageFlood(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        FloodResult const thousand = flood(1000);
        double const baseline = setHtmlBaseline(thousand.html);
        FloodResult const twoThousand = flood(2000);
        a_state.counters["flood_vs_setHtml"] = thousand.floodMs / baseline;
        a_state.counters["slowest_addMessage_ms"] = thousand.slowestMs;
        a_state.counters["2000_vs_1000"] = twoThousand.floodMs / thousand.floodMs;
        FloodResult const hundred = flood(100);
        a_state.counters["paint_1000_ms"] = thousand.paintMs;
        a_state.counters["paint_1000_vs_100"] = thousand.paintMs / hundred.paintMs;
    }
}

BENCHMARK(messageFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int a_argc, char** a_argv)
{
    CTestApplication application(a_argc, a_argv);
    benchmark::Initialize(&a_argc, a_argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
