// The sign-on of generated worlds of 1,000 to 100,000 contacts, MRIM and
// OSCAR, each through the in-process stand-in: the time from the login to
// the loaded list at the account, whose reports are the ones the kernel
// gets. Against it, in the same run, a baseline fills a hash with the same
// records. Each run prints the cost per contact of both, their ratio and the
// load average; the stand-in writes its list in this process too, so its
// own share (the list built alone) is printed beside them. For MRIM, whose
// list is one packet, the longest turn of the event loop from the stand-in's
// list written to the list loaded is printed against the 100 ms a turn may
// take.

#include "network/fakes/recording_account.h"
#include "network/fakes/sample_protocol.h"
#include "support/loadaverage.h"
#include "support/oscarparty.h"
#include "support/turnwatch.h"

#include "bosserver.h"
#include "generatedworld.h"
#include "loginserver.h"
#include "mailruconnection.h"
#include "mailruprotocol.h"
#include "mrimgeneratedworld.h"
#include "mrimloginserver.h"
#include "mrimstandin.h"
#include "oscarconnection.h"
#include "oscaricqprotocol.h"
#include "world.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using namespace NZylNetwork;

constexpr int kSignOnWaitMs = 900000;
// The longest turn of the GUI thread that handling a list may take.
constexpr double kTurnGoalMs = 100.0;
constexpr quint32 kMrimLogin = 0x1038;
// Nobody listens there: the own picture is not fetched from outside.
QString const kNoPictureHost = QStringLiteral("127.0.0.1:1");

// What a list tells of a contact, as the baseline keeps it.
struct SignOnRecord
{
    QString caption;
    quint32 group = 0;
};

// The same contacts filled into a hash keyed by address; its time in ns.
double hashBaselineNs(int a_contacts, std::function<QString(int)> const& a_address)
{
    std::vector<QString> addresses;
    addresses.reserve(size_t(a_contacts));
    for (int index = 0; index < a_contacts; ++index)
        addresses.push_back(a_address(index));
    QElapsedTimer timer;
    timer.start();
    QHash<QString, SignOnRecord> records;
    for (int index = 0; index < a_contacts; ++index)
        records.insert(
            addresses[size_t(index)], SignOnRecord { QStringLiteral("Контакт %1").arg(index + 1), quint32(index % 3) });
    benchmark::DoNotOptimize(records);
    return double(timer.nsecsElapsed());
}

// Waits for the loaded list at the account; the time from a_login in ns, or
// -1 when the sign-on failed. a_loaded runs in the turn the list is loaded.
double untilListLoaded(
    CAccountRecorder& a_account, std::function<void()> const& a_login, std::function<void()> const& a_loaded = {})
{
    bool loaded = false;
    bool offline = false;
    a_account.afterCall = [&](AccountCall const& a_call) {
        if (a_call.name == QLatin1String("onContactListLoaded") && a_loaded)
            a_loaded();
        loaded |= a_call.name == QLatin1String("onContactListLoaded");
        offline |= a_call.name == QLatin1String("onError");
    };
    QElapsedTimer timer;
    timer.start();
    a_login();
    bool const done = benchSpinUntil([&] { return loaded || offline; }, kSignOnWaitMs);
    double const elapsed = double(timer.nsecsElapsed());
    a_account.afterCall = nullptr;
    return done && loaded ? elapsed : -1;
}

// Reports one run, or skips with a_failure when the sign-on did not load
// the list.
void report(benchmark::State& a_state, double a_signOnNs, double a_standInNs,
    std::function<QString(int)> const& a_address, char const* a_failure)
{
    if (a_signOnNs < 0) {
        a_state.SkipWithError(a_failure);
        return;
    }
    int const contacts = int(a_state.range(0));
    double const baselineNs = hashBaselineNs(contacts, a_address);
    a_state.SetIterationTime(a_signOnNs / 1e9);
    a_state.counters["ns_per_contact"] = a_signOnNs / contacts;
    a_state.counters["standin_ns_per_contact"] = a_standInNs / contacts;
    a_state.counters["client_ns_per_contact"] = (a_signOnNs - a_standInNs) / contacts;
    a_state.counters["baseline_ns_per_contact"] = baselineNs / contacts;
    a_state.counters["ratio"] = a_signOnNs / baselineNs;
    a_state.counters["load1"] = lastMinuteLoad();
}

// A protocol of the plug-in, which owns it.
template <class Protocol> Protocol* registeredIn(CSampleProtocolPlugin& a_plugin)
{
    auto* const protocol = new Protocol(&a_plugin);
    a_plugin.registerProtocol(protocol);
    return protocol;
}

void mrimSignOn(benchmark::State& a_state)
{
    int const contacts = int(a_state.range(0));
    NSandbox::NMrim::CMrimStandIn standIn;
    standIn.setWorld(NSandbox::NMrim::generatedMrimWorld(contacts));
    NSandbox::NMrim::CMrimLoginServer login;
    if (!standIn.listen() || !login.listen()) {
        a_state.SkipWithError("the stand-in cannot listen");
        return;
    }
    login.setServerAddress(standIn.address());
    CSampleProtocolPlugin plugin;
    auto* const protocol = registeredIn<NMailRu::CMailRuProtocol>(plugin);
    QString const demo = QStringLiteral("demo@mail.ru");
    CTurnWatch turns;
    // From the turn after the stand-in's answer to the login, which writes
    // the list in this process: the turns after it are the client's.
    QObject::connect(&standIn, &NSandbox::NMrim::CMrimStandIn::packetReceived, [&turns](int, quint32 a_msg) {
        if (a_msg == kMrimLogin)
            QTimer::singleShot(0, [&turns] { turns.start(); });
    });
    for (auto _ : a_state) {
        QElapsedTimer standInTimer;
        standInTimer.start();
        benchmark::DoNotOptimize(standIn.contactListBody(demo));
        double const standInNs = double(standInTimer.nsecsElapsed());

        CAccountRecorder account;
        account.accountUin = demo;
        account.accountPassword = QStringLiteral("demo");
        account.extendedIcon = -1;
        account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        account.settingValues.insert(QStringLiteral("port"), login.port());
        account.settingValues.insert(QStringLiteral("avatarHost"), kNoPictureHost);
        auto* const connection = new NMailRu::CMailRuConnection(&account, protocol);
        account.connection = connection;
        double const signOnNs = untilListLoaded(
            account, [connection] { connection->setStatus(ContactStatus::Online, 1); }, [&turns] { turns.stop(); });
        delete connection;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        report(
            a_state, signOnNs, standInNs, [](int a_index) { return QStringLiteral("c%1@mail.ru").arg(a_index); },
            "the MRIM sign-on did not load the list");
        a_state.counters["longest_turn_ms"] = turns.longestMs();
        a_state.counters["longest_turn_to_goal"] = turns.longestMs() / kTurnGoalMs;
    }
}

void oscarSignOn(benchmark::State& a_state)
{
    int const contacts = int(a_state.range(0));
    CSampleProtocolPlugin plugin;
    auto* const icq = registeredIn<NOscar::COscarIcqProtocol>(plugin);
    sandbox::oscar::World world = sandbox::oscar::World::fromJson(NSandbox::generatedWorld(contacts));
    sandbox::oscar::LoginServer login(world);
    sandbox::oscar::BosServer bos(world, login);
    if (!login.listen() || !bos.listen()) {
        a_state.SkipWithError("the stand-in cannot listen");
        return;
    }
    login.setBosAddress(bos.address());
    for (auto _ : a_state) {
        OscarBenchParty party(QStringLiteral("100100"), QStringLiteral("demo100"), login.port(), icq, kSignOnWaitMs);
        double const signOnNs = untilListLoaded(party.account, [&party] { party.signOn(); });
        // The OSCAR stand-in answers from its world as the frames come: its
        // share is not measured apart.
        report(
            a_state, signOnNs, 0, [](int a_index) { return QString::number(200000 + a_index); },
            "the OSCAR sign-on did not load the list");
    }
}

void signOnSizes(benchmark::internal::Benchmark* a_benchmark)
{
    for (int contacts : { 1000, 10000, 20000, 100000 })
        a_benchmark->Arg(contacts);
    a_benchmark->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(mrimSignOn)->Apply(signOnSizes);
BENCHMARK(oscarSignOn)->Apply(signOnSizes);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
