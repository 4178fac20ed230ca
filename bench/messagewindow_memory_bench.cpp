// The process's memory through bursts of 550, 1,100 and 3,300 messages of
// 60,000 characters into one conversation page, right after each burst and
// 3 s later, over the page filled to its bound first; and one message of
// 30,000 smiles: the time until the page shows it, its elements and the
// memory it adds.
#include "messagewebview.h"
#include "messagewindow/fakes/fake_message.h"
#include "messagewindow/fakes/long_burst.h"
#include "messagewindow/fakes/messagewindow_world.h"
#include "residentmemory.h"
#include "support/test_application.h"
#include <weftline/application/wall_clock.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLength = 60000;
constexpr int kPageFull = 100;

struct Chat
{
    // The view is looked up only once its window is open, and the wait here keeps the loading of
    // the empty page out of what the benchmarks measure.
    Chat()
    {
        world.signOn({ QStringLiteral("300") });
        world.window().openMessageWindow(world.zylContact("300"));
        view = world.view("300");
        waitForPage(view);
        contact = world.contact("300");
    }
    MessageWindowWorld world;
    CMessageWebView* view = nullptr;
    Ptr<IContact> contact;
};

double residentMb()
{
    return residentKb() / 1024.0;
}

// Runs the event loop for the given time, then deletes what still waits on deleteLater(), so that
// such objects don't count in the next memory reading.
void idle(int a_milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(a_milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// If the page kept all text at two bytes a character, 550 messages would add about 63 MB and 3,300
// about 378 MB; growth well below that shows old messages being let go.
void longBurst(benchmark::State& a_state)
{
    int const count = int(a_state.range(0));
    for (auto _ : a_state) {
        Chat chat;
        sendLongBurst(chat.view, chat.contact, 0, kPageFull, kLength);
        idle(3000);
        // Taken after the page is filled and has settled, so the growth below leaves out the first
        // 100 messages; it is negative if memory falls.
        double const full = residentMb();
        QElapsedTimer timer;
        timer.start();
        sendLongBurst(chat.view, chat.contact, kPageFull, count, kLength);
        a_state.counters["burst_s"] = timer.nsecsElapsed() / 1e9;
        a_state.counters["grown_MB"] = residentMb() - full;
        idle(3000);
        a_state.counters["grown_3s_later_MB"] = residentMb() - full;
    }
}

void smileMessage(benchmark::State& a_state)
{
    QString const smile = QStringLiteral("<sm a=\"smile\" v=\":)\">smile</sm>");
    QString const internal = QStringLiteral("<mm><p>") + smile.repeated(30000) + QStringLiteral("</p></mm>");
    for (auto _ : a_state) {
        Chat chat;
        idle(1000);
        double const before = residentMb();
        QElapsedTimer timer;
        timer.start();
        chat.view->addMessage(fakeFormatted(chat.contact, internal, timeSeam::currentDateTime()));
        waitForPage(chat.view);
        a_state.counters["shown_s"] = timer.nsecsElapsed() / 1e9;
        // Counts descendants at any depth, after the time is taken, so the query doesn't add to
        // shown_s.
        a_state.counters["elements"]
            = pageValue(chat.view, QStringLiteral("document.querySelectorAll('#Chat *').length")).toInt();
        a_state.counters["grown_MB"] = residentMb() - before;
    }
}

// Counters are assigned, not summed, so a second iteration would overwrite the first. The
// benchmark's own time includes filling and idling; burst_s does not.
BENCHMARK(longBurst)->Arg(550)->Arg(1100)->Arg(3300)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(smileMessage)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int a_argc, char** a_argv)
{
    // Must exist before the benchmarks run, since they create widgets and event loops.
    CTestApplication application(a_argc, a_argv);
    benchmark::Initialize(&a_argc, a_argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
