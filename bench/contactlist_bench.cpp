#include "account.h"
#include "accountmanager.h"
#include "factory/zylaccountfactory.h"
#include "pluginmanager.h"
#include "zylaccount.h"
#include "zylcore.h"
#include <zyl/application/iimagepathresolver.h>
#include <zyl/protocol/protocolproperties.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QVariant>

#include <vector>

namespace {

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

CContactListBenchCore& contactListCore()
{
    static Ptr<CContactListBenchCore> const core = [] {
        Ptr<CContactListBenchCore> made = _new_ptr(new CContactListBenchCore);
        made->init();
        return made;
    }();
    return *core;
}

// A fresh Zyl account with one protocol account, made and let go outside the
// timing.
struct ContactListAccount
{
    ContactListAccount()
    {
        NKernel::CAccountManager& manager = *contactListCore()._accountManager();
        zylAccount = check_cast<NKernel::CZylAccount>(manager._zylAccountFactory()->create(QStringLiteral("bench")));
        account = _new_ptr(new NKernel::CAccount(_this_ptr(&contactListCore()), zylAccount,
            AccountUin(QStringLiteral("1")), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
        account->init(nullptr);
        zylAccount->attachAccount(account);
    }
    ~ContactListAccount()
    {
        zylAccount->detachAccount(account);
        contactListCore()._accountManager()->removeZylAccount(zylAccount);
        account = nullptr;
        zylAccount = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Ptr<NKernel::CZylAccount> zylAccount;
    Ptr<NKernel::CAccount> account;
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

BENCHMARK(hashBaseline)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(kernelArrival)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int a_argc, char** a_argv)
{
    QCoreApplication application(a_argc, a_argv);
    benchmark::Initialize(&a_argc, a_argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
