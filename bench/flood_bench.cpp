// What a flood from one contact costs the program, through the kernel, the
// real GUI core and the real message window (offscreen):
// - 2,000 authorisation requests in one burst (one read of the socket);
// - 4,000 and 40,000 authorisation requests, each from a stranger of its own;
// - 10,000 texts of 1 kB in one burst from the in-process OSCAR stand-in.
// Each prints the growth of the resident set
// and the longest stall of the event loop (the longest time between two
// turns of a 0 ms timer) while the flood is taken in, with the load average.
// Under the sanitizers, run it with ASAN_OPTIONS=quarantine_size_mb=0, or
// the memory freed stays resident in the quarantine.
#include "messagewebview.h"
#include "messagewindow/fakes/messagewindow_world.h"
#include "network/fakes/sample_protocol.h"
#include "residentmemory.h"
#include "support/loadaverage.h"
#include "support/oscarparty.h"
#include "support/test_application.h"

#include "bosserver.h"
#include "loginserver.h"
#include "oscaricqprotocol.h"
#include "world.h"

#include <QElapsedTimer>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRequests = 2000;
constexpr int kMessages = 10000;
constexpr int kStrangers = 40000;
constexpr int kWaitMs = 600000;

// The longest time between two turns of the event loop while it runs.
class CStallMeter
{
public:
    CStallMeter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTurn.nsecsElapsed() / 1e6);
            m_sinceTurn.restart();
        });
        m_sinceTurn.start();
        m_timer.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTurn;
    double m_longest = 0;
};

void report(char const* a_what, long a_before, double a_stallMs)
{
    std::printf("%s: resident +%ld kB, longest stall %.0f ms, load average %s\n", a_what, residentKb() - a_before,
        a_stallMs, qPrintable(loadAverages()));
    std::fflush(stdout);
}

void settle(int a_rounds)
{
    for (int i = 0; i < a_rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void requestFlood()
{
    MessageWindowWorld world;
    IFakeConnectionControl& connection = world.signOn({ QStringLiteral("300") });
    settle(50);
    long const before = residentKb();
    CStallMeter stalls;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < kRequests; ++i)
            connection.offerRequest(IConnectionRequest::Authorization,
                { { QStringLiteral("from"), QStringLiteral("300") },
                    { QStringLiteral("reason"), QStringLiteral("Добавь меня %1").arg(i) } });
    });
    settle(300);
    report("2,000 requests from one contact", before, stalls.longestMs());
}

// Requests from as many strangers as there are requests: the desk holds a
// few hundred, and the contacts of the others are let go as their requests
// are dropped. The cost a request of the large flood against the small
// one's, in the same run, tells whether letting them go grows with their
// number.
double strangerFlood(int a_senders)
{
    MessageWindowWorld world;
    IFakeConnectionControl& connection = world.signOn({ QStringLiteral("300") });
    settle(50);
    long const before = residentKb();
    CStallMeter stalls;
    QElapsedTimer taken;
    taken.start();
    for (int i = 0; i < a_senders; ++i)
        connection.offerRequest(
            IConnectionRequest::Authorization, { { QStringLiteral("from"), QString::number(1000000 + i) } });
    settle(50);
    double const elapsedMs = taken.nsecsElapsed() / 1e6;
    std::printf("%d requests from as many strangers: %.0f ms, %.3f ms a request; ", a_senders, elapsedMs,
        elapsedMs / a_senders);
    report("taken in and let go", before, stalls.longestMs());
    return elapsedMs / a_senders;
}

// The texts come from the OSCAR stand-in through a real OSCAR connection,
// whose account hands each on to the kernel account of the contact "300"
// in the world: the socket, the kernel, the GUI core and the page in turn.
void messageFlood()
{
    MessageWindowWorld world;
    IFakeConnectionControl& connection = world.signOn({ QStringLiteral("300") });
    world.window().openMessageWindow(world.zylContact("300"));
    waitForPage(world.view("300"));

    using namespace sandbox::oscar;
    World users;
    users.addUser({ QStringLiteral("100001"), QStringLiteral("secret1"), QStringLiteral("Alice"), false, {} });
    users.addUser({ QStringLiteral("100002"), QStringLiteral("secret2"), QStringLiteral("Bob"), false, {} });
    LoginServer login(users);
    BosServer bos(users, login);
    if (!login.listen() || !bos.listen())
        return;
    login.setBosAddress(bos.address());
    CSampleProtocolPlugin plugin;
    auto* const icq = new NZylNetwork::NOscar::COscarIcqProtocol(&plugin);
    plugin.registerProtocol(icq);
    OscarBenchParty alice(QStringLiteral("100001"), QStringLiteral("secret1"), login.port(), icq, kWaitMs);
    if (!alice.signOn())
        return;
    int heard = 0;
    alice.account.afterCall = [&](AccountCall const& a_call) {
        if (a_call.name == QLatin1String("onMessageReceived")) {
            ++heard;
            connection.account()->onMessageReceived(QStringLiteral("300"), a_call.arguments.value(1).toHash());
        }
        alice.account.calls.clear();
    };
    settle(50);
    long const before = residentKb();
    // The stand-in's own making of the flood is no stall of the program.
    bos.messaging().injectFlood(QStringLiteral("100002"), QStringLiteral("100001"), kMessages,
        QTextCodec::codecForName("UTF-16BE")->fromUnicode(QString(500, QLatin1Char('x'))));
    CStallMeter stalls;
    benchSpinUntil([&] { return heard == kMessages && !world.view("300")->isLoading(); }, kWaitMs);
    settle(50);
    report("10,000 texts of 1 kB in one burst from the OSCAR stand-in to the page", before, stalls.longestMs());
}

} // namespace

int main(int a_argc, char** a_argv)
{
    CTestApplication application(a_argc, a_argv);
    requestFlood();
    double const few = strangerFlood(kStrangers / 10);
    double const many = strangerFlood(kStrangers);
    std::printf("a request of %d strangers' against one of %d: %.2f x\n", kStrangers, kStrangers / 10, many / few);
    messageFlood();
    return 0;
}
