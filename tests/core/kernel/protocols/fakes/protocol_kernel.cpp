/*
 * Provides the kernel that protocol tests run against, along with the fixture that works on it. A
 * global environment builds one world before the tests and drops it after them, so what a test
 * adds must be taken out again in TearDown(). The usual path is addAccount(), signOn(), then
 * sending or receiving messages, which the fixture collects from the pool's signals. saveProfile()
 * and startAgainFrom() imitate a restart by writing the account to text and loading it into the
 * emptied world.
 */
#include "protocol_kernel.h"

#include "accountmanager.h"
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "factory/contactfactory.h"
#include "factory/messagefactory.h"
#include "support/event_wait.h"
#include "support/fakes/memory_keystore.h"
#include "support/test_application.h"
#include "zylaccount.h"
#include "zylaccountserailizator.h"
#include "zylcontactgroup.h"
#include <weftline/serialize/xml.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/secretcipher.h>

#include <QDomDocument>
#include <QFile>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Registering from a static initialiser puts the environment in place before main() runs the
// tests. GoogleTest takes ownership of the object and deletes it.
testing::Environment* const kProtocolKernelEnvironment
    = testing::AddGlobalTestEnvironment(new ProtocolKernelEnvironment);

using NAccountsPlugins::CZylAccountSerailizator;

std::unique_ptr<CZylAccountSerailizator> profileSerializer(Ptr<IZylAccount> const& a_zylAccount)
{
    auto keyStore = std::make_unique<CMemoryKeyStore>();
    // The key is the same on each call, so a serializer made for loading can read the secrets that
    // an earlier one saved.
    keyStore->key = QByteArray(NSettings::kSecretKeySize, '\x5a');
    std::vector<std::unique_ptr<NSettings::ISecretKeyStore>> stores;
    // The stores are move-only, so the vector is filled by push_back; an initialiser list would
    // have to copy them.
    stores.push_back(std::move(keyStore));
    return std::make_unique<CZylAccountSerailizator>(
        a_zylAccount, NSerialize::LocalSerialize, std::make_shared<NSettings::CSecretCipher>(std::move(stores)));
}

QByteArray fileText(NSerialize::CNodePtr const& a_root)
{
    return NSerialize::toXml(a_root).toByteArray(1);
}

NSerialize::CNodePtr fileTree(QByteArray const& a_text)
{
    QDomDocument document;
    EXPECT_TRUE(NSerialize::setTreeContent(document, a_text));
    return NSerialize::fromXml(document);
}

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
    // Ends the world before main() returns instead of leaving it to the destruction of statics.
    s_world = nullptr;
}

AccountWorld& ProtocolKernelEnvironment::world()
{
    // Valid only between SetUp() and TearDown(); outside them the pointer is null.
    return *s_world;
}

ProtocolKernelTest::ProtocolKernelTest()
    : m_pool(*m_world.kernel.core->_messagePool())
{
    // These lambdas capture this but have no receiver object, so Qt does not drop the connections
    // when the fixture dies. TearDown() has to do it.
    QObject::connect(&m_pool, &NKernel::CMessagePool::messageCreated,
        [this](MessagePtr const& a_message) { m_created.append(a_message); });
    QObject::connect(&m_pool, &NKernel::CMessagePool::messageDelivered,
        [this](MessagePtr const& a_message) { m_delivered.append(a_message); });
}

void ProtocolKernelTest::TearDown()
{
    // All removals are started first and then awaited together.
    QList<std::shared_ptr<ResultOutcome>> removals;
    for (Ptr<NKernel::CAccount> const& account : m_accounts)
        removals.append(watchResult(account->remove()));
    // Only done counts here, so a removal that fails makes the wait, and with it the expectation,
    // fail.
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(removals.cbegin(), removals.cend(),
            [](std::shared_ptr<ResultOutcome> const& a_removal) { return a_removal->done; });
    }));
    m_world.kernel.zylAccount->disconnect();
    settleEvents();
    // Comes last, so that messages arriving during the removal and the settling still find a live
    // fixture. The nulls are wildcards that match any signal, receiver and slot.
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
    // Server and port are set before the account is returned, so signOn() connects to a server on
    // the local machine.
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
    // Being connected is not enough: contactOf() looks into the contact list, so that must be
    // loaded too. Without accounts the condition holds at once.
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
    // A uin that is not on the list gets a contact made for it, which lets a test write to a
    // stranger.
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
    // The result of the wait is dropped: if nothing matches in time, found stays null and the
    // caller must check it. The search restarts from the oldest message, so one that came before
    // this call is found as well.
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
    // Only messageDelivered feeds this list, so a message that is delivered late through the
    // delayed signal does not end the wait.
    return waitFor([&] { return m_delivered.contains(a_message); });
}

bool ProtocolKernelTest::waitFor(std::function<bool()> const& a_condition)
{
    return eventWait::until(a_condition);
}

ProtocolKernelTest::SavedProfile ProtocolKernelTest::saveProfile() const
{
    std::unique_ptr<CZylAccountSerailizator> const serializer = profileSerializer(m_world.kernel.zylAccount);
    // This serializer saves without having loaded anything, so loading is marked as skipped for
    // the list and for the group properties before either is written.
    serializer->skipLoad();
    serializer->skipLoadProperties(CZylAccountSerailizator::GroupsObject);
    EXPECT_TRUE(serializer->save());
    serializer->saveProperties(CZylAccountSerailizator::GroupsObject);
    return { fileText(serializer->m_root),
        fileText(serializer->m_propertyRoots.value(CZylAccountSerailizator::GroupsObject)) };
}

// The ASSERTs return from this method only, so a caller that must stop on failure has to check
// HasFatalFailure().
void ProtocolKernelTest::startAgainFrom(SavedProfile const& a_profile, QHash<QString, QString> const& a_passwords)
{
    // Emptying m_accounts up front means that TearDown() will not remove these accounts again,
    // even if an ASSERT below returns early.
    for (Ptr<NKernel::CAccount> const& account : std::exchange(m_accounts, {})) {
        auto const removal = watchResult(account->remove());
        ASSERT_TRUE(waitFor([&] { return removal->done || removal->failed; }));
    }
    for (Ptr<NKernel::CZylContactGroup> const& group : m_world.kernel.zylAccount->allZylGroups()) {
        // Groups that are not user groups stay in place across the restart.
        if (group->isUserGroup())
            group->remove();
    }
    // Lets events left over from the removals run before new accounts and groups are loaded.
    settleEvents();
    std::unique_ptr<CZylAccountSerailizator> const serializer = profileSerializer(m_world.kernel.zylAccount);
    // The tree is put in directly, so load() works from the saved text's content.
    serializer->m_root = fileTree(a_profile.list);
    ASSERT_TRUE(serializer->load());
    // Follows load(), since the properties belong to groups that the list brings back.
    serializer->m_propertyRoots.insert(CZylAccountSerailizator::GroupsObject, fileTree(a_profile.groupProperties));
    ASSERT_TRUE(serializer->loadProperties(CZylAccountSerailizator::GroupsObject));
    // Loading made new account objects; taking them over lets signOn() wait for them and
    // TearDown() remove them.
    m_accounts = m_world.kernel.zylAccount->allAccounts().values();
    // Equal sizes here and the lookup in the loop together demand a password for each loaded
    // account and none left over.
    ASSERT_EQ(m_accounts.size(), a_passwords.size());
    for (Ptr<NKernel::CAccount> const& account : qAsConst(m_accounts)) {
        ASSERT_TRUE(a_passwords.contains(account->uin())) << account->uin().toStdString();
        account->setPassword(a_passwords.value(account->uin()));
    }
}

QStringList ProtocolKernelTest::groupCaptions() const
{
    QStringList captions;
    for (Ptr<NKernel::CZylContactGroup> const& group : m_world.kernel.zylAccount->allZylGroups())
        captions << group->caption();
    return captions;
}
