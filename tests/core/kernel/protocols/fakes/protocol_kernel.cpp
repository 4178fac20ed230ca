#include "protocol_kernel.h"

#include "accountmanager.h"
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "factory/contactfactory.h"
#include "factory/messagefactory.h"
#include "support/event_wait.h"
#include "support/test_application.h"
#include <zyl/protocol/protocolproperties.h>

#include <QFile>

#include <algorithm>

namespace {

testing::Environment* const kProtocolKernelEnvironment
    = testing::AddGlobalTestEnvironment(new ProtocolKernelEnvironment);

} // namespace

std::unique_ptr<AccountWorld> ProtocolKernelEnvironment::s_world;

void ProtocolKernelEnvironment::SetUp()
{
    s_world = std::make_unique<AccountWorld>(QStringLiteral(ZYL_PROTOCOL_KERNEL_PREFIX));
    Ptr<IPluginManager> const plugins = s_world->kernel.core->pluginManager();
    plugins->addPlugin(_new_ptr(new CFakeSmilesPlugin(plugins, CFakeSmilesPlugin::Empty)));
}

void ProtocolKernelEnvironment::TearDown()
{
    s_world = nullptr;
}

AccountWorld& ProtocolKernelEnvironment::world()
{
    return *s_world;
}

ProtocolKernelTest::ProtocolKernelTest()
    : m_pool(*m_world.kernel.core->_messagePool())
{
    QObject::connect(&m_pool, &NKernel::CMessagePool::messageCreated,
        [this](MessagePtr const& a_message) { m_created.append(a_message); });
    QObject::connect(&m_pool, &NKernel::CMessagePool::messageDelivered,
        [this](MessagePtr const& a_message) { m_delivered.append(a_message); });
}

void ProtocolKernelTest::TearDown()
{
    QList<std::shared_ptr<ResultOutcome>> removals;
    for (Ptr<NKernel::CAccount> const& account : m_accounts)
        removals.append(watchResult(account->remove()));
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(removals.cbegin(), removals.cend(),
            [](std::shared_ptr<ResultOutcome> const& a_removal) { return a_removal->done; });
    }));
    m_world.kernel.zylAccount->disconnect();
    settleEvents();
    QObject::disconnect(&m_pool, nullptr, nullptr, nullptr);
}

QByteArray ProtocolKernelTest::defaultWorld()
{
    QFile file(QStringLiteral(ZYL_SANDBOX_DEFAULT_WORLD));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

Ptr<NKernel::CAccount> ProtocolKernelTest::addAccount(QString const& a_uin, QString const& a_password,
    Protocol const& a_protocol, Network const& a_network, quint16 a_port)
{
    Ptr<NKernel::CAccount> const account = m_world.makeAccount(a_uin, a_protocol, a_network);
    account->setPassword(a_password);
    account->setSetting(NZylNetwork::accountServer, QStringLiteral("127.0.0.1"), false);
    account->setSetting(NZylNetwork::accountServerPort, a_port, false);
    m_accounts.append(account);
    return account;
}

bool ProtocolKernelTest::signOn()
{
    Ptr<NKernel::CZylAccount> const zylAccount = m_world.kernel.zylAccount;
    zylAccount->setStatus(ContactStatus(ContactStatus::Online));
    zylAccount->connect();
    return waitFor([this] {
        return std::all_of(m_accounts.cbegin(), m_accounts.cend(), [](Ptr<NKernel::CAccount> const& a_account) {
            return a_account->state() == int(csConnected) && a_account->isContactListLoaded();
        });
    });
}

Ptr<NKernel::CContact> ProtocolKernelTest::contactOf(
    Ptr<NKernel::CAccount> const& a_account, QString const& a_uin) const
{
    if (Ptr<NKernel::CContact> const listed = a_account->contact(a_uin))
        return listed;
    return m_world.kernel.manager()._contactFactory()->_create(Uin(a_uin), a_account);
}

Ptr<IMessage> ProtocolKernelTest::send(Ptr<NKernel::CContact> const& a_contact, QString const& a_internal) const
{
    return m_pool.messageFactory()->createOutgoing(
        Ptr<IContact>(a_contact), a_internal, IMessageFactory::CreateMessageFlags(), CFlagsContainer());
}

Ptr<IMessage> ProtocolKernelTest::incomingFrom(Ptr<NKernel::CAccount> const& a_account, QString const& a_uin) const
{
    Ptr<IMessage> found;
    waitFor([&] {
        for (MessagePtr const& message : m_created) {
            Ptr<ITalker> const sender = message->from();
            if (message->isIncoming() && sender && sender->uin() == a_uin
                && dyn_cast<NKernel::CAccount>(message->to()) == a_account) {
                found = message;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool ProtocolKernelTest::waitForDelivery(Ptr<IMessage> const& a_message) const
{
    return waitFor([&] { return m_delivered.contains(a_message); });
}

bool ProtocolKernelTest::waitFor(std::function<bool()> const& a_condition)
{
    return eventWait::until(a_condition);
}
