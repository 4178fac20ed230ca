#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "pluginmanager.h"
#include "support/fakes/fake_application.h"
#include "zylaccount.h"
#include "zylaccountserailizator.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/serialize/flattree.h>
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlstream.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/settings/secretcipher.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QIODevice>

#include <memory>
#include <vector>

namespace {

// A core whose own services are the account manager with its factories.
class CSerializerBenchCore : public NKernel::CZylCore
{
public:
    explicit CSerializerBenchCore(Ptr<IZylApplication> const& a_application)
        : NKernel::CZylCore(a_application)
    {
    }

    // These two hooks hand out empty pointers, so code run against this core has to do without a
    // plug-in manager and an image path resolver.
    Ptr<NKernel::CPluginManager> newPluginManager() override { return {}; }
    Ptr<IImagePathResolver const> newPathManager() override { return {}; }
};

// Builds the application and the core on the first call and returns the same core afterwards.
// init() runs inside the static's initialiser, so it happens once and before a caller sees the
// core.
CSerializerBenchCore& serializerBenchCore()
{
    static Ptr<IZylApplication> const application = _new_ptr<IZylApplication>(new CFakeApplication);
    static Ptr<CSerializerBenchCore> const core = [] {
        Ptr<CSerializerBenchCore> made = _new_ptr(new CSerializerBenchCore(application));
        made->init();
        return made;
    }();
    return *core;
}

// A profile of a_scale times 2,000 Zyl contacts and 3,000 contacts over two
// accounts and ten groups, saved once: its tree is what an unchanged save
// compares with.
struct SerializerBenchProfile
{
    // Fills the account from the outside in: accounts and groups first, because the contacts refer
    // to both, then the contacts, and last the serializer with its first save.
    explicit SerializerBenchProfile(int a_scale)
    {
        NKernel::CAccountManager& manager = *serializerBenchCore()._accountManager();
        zylAccount = check_cast<NKernel::CZylAccount>(manager._zylAccountFactory()->create(QStringLiteral("bench")));
        for (QString const& uin : { QStringLiteral("1"), QStringLiteral("2") }) {
            Ptr<NKernel::CAccount> const account = _new_ptr(new NKernel::CAccount(_this_ptr(&serializerBenchCore()),
                zylAccount, AccountUin(uin), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
            account->init(nullptr);
            zylAccount->attachAccount(account);
            // The position here is the index the contact loop uses: "1" is at 0 and "2" at 1.
            accounts.push_back(account);
        }
        std::vector<Ptr<IZylContactGroup>> groups;
        for (int i = 0; i < 10; ++i) {
            Ptr<IZylContactGroup> const group
                = manager.groupFactory()->create(QStringLiteral("Группа %1").arg(i), zylAccount, QString());
            manager.groupFactory()->attache(group);
            groups.push_back(group);
        }
        int const zylContacts = 2000 * a_scale;
        for (int i = 0; i < zylContacts; ++i) {
            Ptr<IZylContact> const zylContact = manager.zylContactFactory()->create(zylAccount, QUuid());
            zylContact->setPureCaption(QStringLiteral("Контакт %1").arg(i));
            // Every second Zyl contact unites a contact of each account.
            int const contacts = i % 2 == 0 ? 2 : 1;
            // With c running from 0, an odd i gets a contact in the first account only. At scale 1
            // that makes 2,000 contacts in the first account and 1,000 in the second, the 3,000
            // promised above.
            for (int c = 0; c < contacts; ++c) {
                // The two contacts of an even i share one Uin and differ by account: i = 14 gives
                // 100014 in both, each in group 4.
                Ptr<NKernel::CContact> const contact
                    = manager._contactFactory()->_create(Uin(QString::number(100000 + i)), accounts[size_t(c)]);
                contact->setPreloadGroup({ groups[size_t(i % 10)] });
                manager.contactFactory()->attache(contact, zylContact);
            }
            manager.zylContactFactory()->attache(zylContact);
        }
        // The cipher gets an empty list of key stores, so the profile brings no key store of its
        // own.
        serializer = std::make_unique<NAccountsPlugins::CZylAccountSerailizator>(zylAccount, NSerialize::LocalSerialize,
            std::make_shared<NSettings::CSecretCipher>(std::vector<std::unique_ptr<NSettings::ISecretKeyStore>>()));
        serializer->skipLoad();
        // The result of this save is the baseline for the timed ones; without it the first timed
        // save would have no earlier tree of this profile to compare with.
        serializer->save();
    }

    Ptr<NKernel::CZylAccount> zylAccount;
    std::vector<Ptr<NKernel::CAccount>> accounts;
    std::unique_ptr<NAccountsPlugins::CZylAccountSerailizator> serializer;
};

// Returns the one profile of a scale, building it on the first request. Benchmarks call it ahead
// of their timed loop, so the building is not counted.
SerializerBenchProfile& serializerBenchProfile(int a_scale)
{
    static std::map<int, std::unique_ptr<SerializerBenchProfile>> profiles;
    // A reference to the map's slot, not a copy: a new scale gets an empty pointer here, and the
    // assignment below fills the map itself.
    std::unique_ptr<SerializerBenchProfile>& profile = profiles[a_scale];
    if (!profile)
        profile = std::make_unique<SerializerBenchProfile>(a_scale);
    return *profile;
}

// save() of the unchanged profile: every object compared with its node.
void unchangedSave(benchmark::State& a_state)
{
    SerializerBenchProfile& profile = serializerBenchProfile(int(a_state.range(0)));
    for (auto _ : a_state)
        benchmark::DoNotOptimize(profile.serializer->save());
    // An item is a Zyl contact or a contact, 2,000 + 3,000 per unit of scale; at scale 2 each
    // iteration counts 10,000.
    a_state.SetItemsProcessed(a_state.iterations() * 5000 * a_state.range(0));
}

// save() after one Zyl contact's rename, told as the Zyl account tells it:
// only the marked objects are brought in line, against unchangedSave's walk
// over every object.
void markedSave(benchmark::State& a_state)
{
    SerializerBenchProfile& profile = serializerBenchProfile(int(a_state.range(0)));
    Ptr<IZylContact> const renamed = profile.zylAccount->zylContacts()->value();
    IZylAccount::ListChange const change { IZylAccount::ListChange::Items, renamed.get(), nullptr };
    profile.serializer->forgetListChanges();
    int round = 0;
    for (auto _ : a_state) {
        renamed->setPureCaption(QStringLiteral("Переименован %1").arg(++round));
        profile.serializer->noteListChange(change);
        benchmark::DoNotOptimize(profile.serializer->save());
        profile.serializer->forgetListChanges();
    }
    profile.serializer->noteListChange({});
}

// The baseline: the same tree turned into its XML document.
void treeToXml(benchmark::State& a_state)
{
    SerializerBenchProfile& profile = serializerBenchProfile(int(a_state.range(0)));
    for (auto _ : a_state)
        benchmark::DoNotOptimize(NSerialize::toXml(profile.serializer->m_root));
    a_state.SetItemsProcessed(a_state.iterations() * 5000 * a_state.range(0));
}

// Takes every byte and keeps none, as a disk would.
class CNullDevice : public QIODevice
{
public:
    // QIODevice::write() refuses a device that is not open for writing, so it is opened at once.
    CNullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reporting the full size as written means the writer never meets a short write or an error.
    qint64 writeData(char const*, qint64 a_size) override { return a_size; }
};

// The GUI thread's part of the save of cl.xml: the unchanged objects
// compared with the tree, and the flat snapshot the worker writes from.
void saveAndSnapshot(benchmark::State& a_state)
{
    SerializerBenchProfile& profile = serializerBenchProfile(int(a_state.range(0)));
    for (auto _ : a_state) {
        benchmark::DoNotOptimize(profile.serializer->save());
        // The flat tree is a temporary, so its building and its release both fall within the timed
        // iteration, on top of the save.
        benchmark::DoNotOptimize(NSerialize::CFlatTree(profile.serializer->m_root).nodes().size());
    }
    a_state.SetItemsProcessed(a_state.iterations() * 5000 * a_state.range(0));
}

// The worker's part: the snapshot streamed as the file's text.
void snapshotToFile(benchmark::State& a_state)
{
    SerializerBenchProfile& profile = serializerBenchProfile(int(a_state.range(0)));
    // Taken once outside the loop, so only the streaming is timed.
    NSerialize::CFlatTree const snapshot(profile.serializer->m_root);
    for (auto _ : a_state) {
        CNullDevice file;
        benchmark::DoNotOptimize(NSerialize::writeXml(file, snapshot));
    }
    a_state.SetItemsProcessed(a_state.iterations() * 5000 * a_state.range(0));
}

} // namespace

BENCHMARK(treeToXml)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(unchangedSave)->Arg(1)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(markedSave)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);
// 20: 40,000 Zyl contacts and 60,000 contacts.
BENCHMARK(saveAndSnapshot)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotToFile)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// Profiles are made lazily inside the benchmarks, hence after the application object. Initialize()
// takes the benchmark library's own flags out of the arguments.
int main(int a_argc, char** a_argv)
{
    QCoreApplication application(a_argc, a_argv);
    benchmark::Initialize(&a_argc, a_argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
