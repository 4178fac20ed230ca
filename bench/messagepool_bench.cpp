#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/messagefactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "message.h"
#include "messagepool/messagepool.h"
#include "pluginmanager.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <zyl/application/iimagepathresolver.h>
#include <zyl/kernel/izylmessagefilter.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QUuid>

#include <vector>

namespace {

// A core whose own services are the account manager with its factories and
// the message pool: no plug-in manager (so no smiles) and no path resolver.
class CBareCore : public NKernel::CZylCore
{
public:
    CBareCore()
        : NKernel::CZylCore(Ptr<IZylApplication>())
    {
    }

    Ptr<NKernel::CPluginManager> newPluginManager() override { return {}; }
    Ptr<IImagePathResolver const> newPathManager() override { return {}; }
};

constexpr int kMessages = 10000;
QString const kFormatted = QStringLiteral("<mm><p>hi</p></mm>");
QString const kPlain = QStringLiteral("hi");

class CAcceptingFilter : public CSmartObjectEx<ISmartObject>, public virtual IZylMessageFilter
{
public:
    explicit CAcceptingFilter(int a_priority)
        : m_priority(a_priority)
    {
    }
    bool reject(Ptr<IMessage> const&) override { return false; }
    int priority() const override { return m_priority; }

private:
    int m_priority;
};

} // namespace

// The one receiver of messageCreated, in the pool's runs and the baseline's.
class CReceiver : public QObject
{
    Q_OBJECT
public slots:
    void onCreated(MessagePtr const&) { ++count; }

public:
    long count = 0;
};

// The baseline's sender of the same signal.
class CPlainSender : public QObject
{
    Q_OBJECT
signals:
    void messageCreated(MessagePtr a_message);
};

namespace {

// A kernel with one incoming contact and the three filters of the system's
// priorities, all accepting.
struct World
{
    World()
    {
        core->init();
        zylAccount = check_cast<NKernel::CZylAccount>(
            core->_accountManager()->_zylAccountFactory()->create(QStringLiteral("main")));
        account = _new_ptr(new NKernel::CAccount(core, zylAccount, AccountUin(QStringLiteral("1")),
            Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
        NKernel::CZylContactGroupFactory& groups = *core->_accountManager()->_groupFactory();
        group = groups._create(QStringLiteral("Friends"), zylAccount, QString());
        groups._attache(group);
        contact = _new_ptr(new NKernel::CContact(account, Uin(QStringLiteral("10"))));
        contact->init();
        contact->addGroup(group);
        zylContact = _new_ptr(new NKernel::CZylContact(zylAccount, QUuid::createUuid()));
        zylContact->init();
        zylAccount->attachZylContact(zylContact);
        zylContact->attachContact(contact);
        for (int priority : { 1000, 10, 100 }) {
            filters.push_back(_new_ptr<IZylMessageFilter>(new CAcceptingFilter(priority)));
            pool()->addIncomingFilter(filters.back());
        }
        QObject::connect(pool().get(), &NKernel::CMessagePool::messageCreated, &receiver, &CReceiver::onCreated);
        QObject::connect(&plain, &CPlainSender::messageCreated, &receiver, &CReceiver::onCreated);
    }

    Ptr<NKernel::CMessagePool> pool() const { return core->_messagePool(); }

    std::vector<Ptr<IMessage>> incoming(int a_count) const
    {
        std::vector<Ptr<IMessage>> made;
        made.reserve(size_t(a_count));
        QDateTime const now = QDateTime::currentDateTime();
        for (int i = 0; i < a_count; ++i)
            made.push_back(pool()->_messageFactory()->createIncoming(
                Ptr<IContact>(contact), kFormatted, kPlain, now, false, CFlagsContainer()));
        return made;
    }

    static void read(std::vector<Ptr<IMessage>> const& a_messages)
    {
        for (Ptr<IMessage> const& message : a_messages)
            message->setReaded();
    }

    Ptr<CBareCore> core = _new_ptr(new CBareCore);
    Ptr<NKernel::CZylAccount> zylAccount;
    Ptr<NKernel::CZylContactGroup> group;
    Ptr<NKernel::CAccount> account;
    Ptr<NKernel::CContact> contact;
    Ptr<NKernel::CZylContact> zylContact;
    std::vector<Ptr<IZylMessageFilter>> filters;
    CReceiver receiver;
    CPlainSender plain;
};

World& world()
{
    static World* const made = new World;
    return *made;
}

// 10,000 incoming messages made and passed through the pool, with the given
// number of unread messages held before; the new ones are read afterwards,
// outside the timing, so that the number held stays the same.
void poolRun(benchmark::State& a_state)
{
    World& w = world();
    std::vector<Ptr<IMessage>> const held = w.incoming(int(a_state.range(0)));
    for (auto _ : a_state) {
        std::vector<Ptr<IMessage>> const made = w.incoming(kMessages);
        a_state.PauseTiming();
        World::read(made);
        a_state.ResumeTiming();
    }
    World::read(held);
    a_state.SetItemsProcessed(a_state.iterations() * kMessages);
}

// The same prepared messages, the same three filters asked in the same
// order, the same signal to the same receiver, from a plain QObject.
void baseline(benchmark::State& a_state)
{
    World& w = world();
    std::vector<Ptr<IMessage>> const prepared = w.incoming(kMessages);
    World::read(prepared);
    std::vector<Ptr<IZylMessageFilter>> const ordered = { w.filters[1], w.filters[2], w.filters[0] };
    for (auto _ : a_state) {
        for (Ptr<IMessage> const& message : prepared) {
            for (Ptr<IZylMessageFilter> const& filter : ordered)
                benchmark::DoNotOptimize(filter->reject(message));
            emit w.plain.messageCreated(message);
        }
    }
    a_state.SetItemsProcessed(a_state.iterations() * kMessages);
}

} // namespace

BENCHMARK(baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(poolRun)->Arg(0)->Arg(kMessages)->Unit(benchmark::kMillisecond);

int main(int a_argc, char** a_argv)
{
    QCoreApplication application(a_argc, a_argv);
    benchmark::Initialize(&a_argc, a_argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "messagepool_bench.moc"
