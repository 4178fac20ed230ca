#include "account.h"
#include "accountmanager.h"
#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "pluginmanager.h"
#include "support/loadaverage.h"
#include "support/turnwatch.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/application/application.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/protocol/protocolproperties.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPluginLoader>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// Delivers the deferred callbacks of the status change as the program's
// application object does.
class CContactListBenchApplication : public QCoreApplication, public NApplication::CApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* a_receiver, QEvent* a_event) override
    {
        return tryQtUserEvent(a_event) || QCoreApplication::notify(a_receiver, a_event);
    }
};

// A core whose own services are the account manager with its factories and
// the message pool.
class CContactListBenchCore : public NKernel::CZylCore
{
public:
    CContactListBenchCore()
        : NKernel::CZylCore(Ptr<IZylApplication>())
    {
    }

    Ptr<NKernel::CPluginManager> newPluginManager() override { return {}; }
    Ptr<IImagePathResolver const> newPathManager() override { return {}; }
};

QVariant const kContactListGroupId(1);
// The longest turn of the GUI thread that handling a list may take.
constexpr double kContactListTurnGoalMs = 100.0;
// Event-loop passes a sign-on may take, at most.
constexpr int kContactListSignOnPasses = 100;

// What a server reports of its list: one group and the contacts in it.
struct ContactListReport
{
    explicit ContactListReport(int a_count)
    {
        uins.reserve(size_t(a_count));
        properties.reserve(size_t(a_count));
        for (int i = 0; i < a_count; ++i) {
            uins.push_back(QString::number(100000 + i));
            properties.push_back({ { PROPERTIES::Caption, QStringLiteral("Контакт %1").arg(i) } });
        }
    }

    QHash<QString, QVariant> const group { { PROPERTIES::Caption, QStringLiteral("Друзья") } };
    std::vector<QString> uins;
    std::vector<QHash<QString, QVariant>> properties;
};

// The plain record of the baseline: what the kernel keeps of a contact, at
// its least.
struct ContactListPlainRecord
{
    QString uin;
    QString caption;
    QVariant groupId;
    QHash<QString, QVariant> properties;
};

// The fake protocol plug-in of the kernel tests, loaded once and kept.
struct ContactListProtocol
{
    ContactListProtocol()
    {
        QObject* const root = loader.instance();
        auto* const plugin = qobject_cast<IProtocolPlugin*>(root);
        control = qobject_cast<IFakeProtocolControl*>(root);
        if (!plugin || !control || !plugin->init(QString()))
            qFatal("no fake protocol plug-in at %s", ZYL_FAKE_PROTOCOL_PLUGIN);
        protocol = plugin->protocolBySignature(QStringLiteral("fake://"));
    }

    QPluginLoader loader { QStringLiteral(ZYL_FAKE_PROTOCOL_PLUGIN) };
    IFakeProtocolControl* control = nullptr;
    IProtocol* protocol = nullptr;
};

ContactListProtocol& contactListProtocol()
{
    static ContactListProtocol* const loaded = new ContactListProtocol;
    return *loaded;
}

CContactListBenchCore& contactListCore()
{
    static Ptr<CContactListBenchCore> const core = [] {
        Ptr<CContactListBenchCore> made = _new_ptr(new CContactListBenchCore);
        made->init();
        return made;
    }();
    return *core;
}

// A fresh Zyl account with one protocol account signed on, made and let go
// outside the timing.
struct ContactListAccount
{
    ContactListAccount()
    {
        ContactListProtocol& fake = contactListProtocol();
        NKernel::CAccountManager& manager = *contactListCore()._accountManager();
        zylAccount = check_cast<NKernel::CZylAccount>(manager._zylAccountFactory()->create(QStringLiteral("bench")));
        account = _new_ptr(new NKernel::CAccount(_this_ptr(&contactListCore()), zylAccount,
            AccountUin(QStringLiteral("1")), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
        account->init(fake.protocol);
        zylAccount->attachAccount(account);
        account->setStatus(ContactStatus::Online);
        connection = fake.control->connection(fake.control->connectionCount() - 1);
        // The change reaches the connection through a few deferred steps.
        for (int pass = 0; pass < kContactListSignOnPasses && connection->calls().isEmpty(); ++pass)
            QCoreApplication::processEvents();
        if (!connection->completeNetwork())
            qFatal("the account did not start signing on");
        for (int pass = 0; pass < kContactListSignOnPasses && account->state() != csConnected; ++pass)
            QCoreApplication::processEvents();
        if (account->state() != csConnected)
            qFatal("the account did not sign on");
    }
    ~ContactListAccount()
    {
        account->setStatus(ContactStatus::Offline);
        for (int pass = 0; pass < kContactListSignOnPasses && statusRequests() < 2; ++pass)
            QCoreApplication::processEvents();
        connection->completeNetwork();
        QCoreApplication::processEvents();
        zylAccount->detachAccount(account);
        contactListCore()._accountManager()->removeZylAccount(zylAccount);
        account = nullptr;
        zylAccount = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int statusRequests() const
    {
        int requests = 0;
        for (FakeCall const& call : connection->calls())
            requests += call.operation == QLatin1String("setStatus");
        return requests;
    }

    Ptr<NKernel::CZylAccount> zylAccount;
    Ptr<NKernel::CAccount> account;
    IFakeConnectionControl* connection = nullptr;
};

// The reader's arrival of the whole list: the group, every contact in it and
// the end of the list.
void kernelArrival(benchmark::State& a_state)
{
    ContactListReport const report(int(a_state.range(0)));
    for (auto _ : a_state) {
        a_state.PauseTiming();
        auto fresh = std::make_unique<ContactListAccount>();
        NKernel::CAccount& account = *fresh->account;
        a_state.ResumeTiming();

        account.onGroupAdded(kContactListGroupId, report.group, 0);
        for (size_t i = 0; i < report.uins.size(); ++i)
            account.onContactAdded(report.uins[i], kContactListGroupId, report.properties[i], 0);
        account.onContactListLoaded();

        a_state.PauseTiming();
        fresh.reset();
        a_state.ResumeTiming();
    }
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(0));
}

// The turns from the end of the list to its watchers told that it is in:
// each contact placed in its groups and, unless the server spoke of it,
// offline. The longest is printed against the 100 ms a turn may take.
void listLoadedTurns(benchmark::State& a_state)
{
    ContactListReport const report(int(a_state.range(0)));
    double longestMs = 0;
    for (auto _ : a_state) {
        a_state.PauseTiming();
        auto fresh = std::make_unique<ContactListAccount>();
        NKernel::CAccount& account = *fresh->account;
        account.onGroupAdded(kContactListGroupId, report.group, 0);
        for (size_t i = 0; i < report.uins.size(); ++i)
            account.onContactAdded(report.uins[i], kContactListGroupId, report.properties[i], 0);
        bool told = false;
        QObject::connect(&account, &NKernel::CAccount::updateProperties, [&told] { told = true; });
        CTurnWatch turns;
        a_state.ResumeTiming();

        turns.start();
        QTimer::singleShot(0, &account, [&account] { account.onContactListLoaded(); });
        while (!told || !account.isContactListLoaded())
            QCoreApplication::processEvents();
        turns.stop();

        a_state.PauseTiming();
        longestMs = std::max(longestMs, turns.longestMs());
        fresh.reset();
        a_state.ResumeTiming();
    }
    a_state.counters["longest_turn_ms"] = longestMs;
    a_state.counters["longest_turn_to_goal"] = longestMs / kContactListTurnGoalMs;
    a_state.counters["load1"] = lastMinuteLoad();
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(0));
}

// A list of many groups whose server ids the profile kept (the third
// argument 1) or not (0), every other group under a new caption, as renamed
// on a second client: the groups' reports in one turn, as a list's packet
// brings them, and the longest turn from the end of the list to its
// watchers told, against the 100 ms a turn may take.
void keptGroupsTurns(benchmark::State& a_state)
{
    int const groups = int(a_state.range(0));
    ContactListReport const report(int(a_state.range(1)));
    bool const kept = a_state.range(2) != 0;
    auto const groupId = [groups](size_t a_contact) { return QVariant(int(a_contact % size_t(groups)) + 1); };
    double groupsMs = 0;
    double longestMs = 0;
    for (auto _ : a_state) {
        a_state.PauseTiming();
        auto fresh = std::make_unique<ContactListAccount>();
        NKernel::CAccount& account = *fresh->account;
        NKernel::CZylContactGroupFactory& factory = *contactListCore()._accountManager()->_groupFactory();
        for (int group = 0; group < groups; ++group) {
            Ptr<NKernel::CZylContactGroup> const loaded
                = factory._create(QStringLiteral("Группа %1").arg(group), fresh->zylAccount, QString());
            factory._attache(loaded);
            if (kept)
                loaded->addFormerServerGroupId(fresh->account, QVariant(group + 1));
        }
        std::vector<QHash<QString, QVariant>> reported;
        for (int group = 0; group < groups; ++group) {
            QString const caption = group % 2 ? QStringLiteral("Переименована %1") : QStringLiteral("Группа %1");
            reported.push_back({ { PROPERTIES::Caption, caption.arg(group) } });
        }
        bool told = false;
        QObject::connect(&account, &NKernel::CAccount::updateProperties, [&told] { told = true; });
        CTurnWatch turns;
        a_state.ResumeTiming();

        QElapsedTimer groupsTurn;
        groupsTurn.start();
        for (int group = 0; group < groups; ++group)
            account.onGroupAdded(QVariant(group + 1), reported[size_t(group)], 0);
        groupsMs = std::max(groupsMs, groupsTurn.nsecsElapsed() / 1e6);
        for (size_t i = 0; i < report.uins.size(); ++i)
            account.onContactAdded(report.uins[i], groupId(i), report.properties[i], 0);
        turns.start();
        QTimer::singleShot(0, &account, [&account] { account.onContactListLoaded(); });
        while (!told || !account.isContactListLoaded())
            QCoreApplication::processEvents();
        turns.stop();

        a_state.PauseTiming();
        longestMs = std::max(longestMs, turns.longestMs());
        fresh.reset();
        a_state.ResumeTiming();
    }
    a_state.counters["groups_turn_ms"] = groupsMs;
    a_state.counters["longest_turn_ms"] = longestMs;
    a_state.counters["longest_turn_to_goal"] = std::max(groupsMs, longestMs) / kContactListTurnGoalMs;
    a_state.counters["load1"] = lastMinuteLoad();
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(1));
}

// The same prepared data as plain records in a QHash keyed by uin.
void hashBaseline(benchmark::State& a_state)
{
    ContactListReport const report(int(a_state.range(0)));
    for (auto _ : a_state) {
        QHash<QString, ContactListPlainRecord> records;
        for (size_t i = 0; i < report.uins.size(); ++i) {
            QHash<QString, QVariant> const& properties = report.properties[i];
            records.insert(report.uins[i],
                { report.uins[i], properties.value(PROPERTIES::Caption).toString(), kContactListGroupId, properties });
        }
        benchmark::DoNotOptimize(records);
    }
    a_state.SetItemsProcessed(a_state.iterations() * a_state.range(0));
}

} // namespace

BENCHMARK(hashBaseline)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(kernelArrival)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(listLoadedTurns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(keptGroupsTurns)
    ->Args({ 1000, 100000, 0 })
    ->Args({ 1000, 100000, 1 })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int a_argc, char** a_argv)
{
    CContactListBenchApplication application(a_argc, a_argv);
    benchmark::Initialize(&a_argc, a_argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
