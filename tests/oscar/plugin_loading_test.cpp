#include "core/kernel/fakes/installed_plugins.h"
#include "network/fakes/recording_account.h"
#include "support/qt_printers.h"
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QCoreApplication>
#include <QIcon>
#include <QPluginLoader>

#include <gtest/gtest.h>

namespace {

QString const kPrefix = QStringLiteral(ZYL_OSCAR_TEST_PREFIX);

// The staged plug-in in an installation of its own, loaded by the kernel's
// plug-in manager once for the process: the library's one root object is
// initialised once.
class PluginLoadingTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_installed = new CInstalledPlugins(kPrefix); }
    static void TearDownTestSuite()
    {
        delete s_installed;
        s_installed = nullptr;
    }

    static CInstalledPlugins* s_installed;
    // Runs for each test object, after SetUpTestSuite() has filled s_installed. It has to stay
    // declared above m_icq, whose initialiser uses it.
    NKernel::CPluginManager* m_manager = s_installed->manager.get();
    IProtocol* m_icq = m_manager->protocolBySign("icq://");
};

CInstalledPlugins* PluginLoadingTest::s_installed = nullptr;

TEST_F(PluginLoadingTest, RegistersIcqAndAimOfTheNetworkIcq)
{
    EXPECT_TRUE(m_manager->loadErrors().isEmpty());
    ASSERT_EQ(2, m_manager->protocolCount());
    ASSERT_TRUE(m_icq);
    IProtocol* const aim = m_manager->protocolBySign("aim://");
    ASSERT_TRUE(aim);
    IProtocolPlugin* const plugin = m_icq->plugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin, aim->plugin());
    EXPECT_EQ(m_icq, plugin->protocolByIndex(0));
    EXPECT_EQ(aim, plugin->protocolByIndex(1));
    EXPECT_EQ("ICQ", m_icq->name());
    EXPECT_EQ("AOL", aim->name());
    EXPECT_EQ(Network("icq"), plugin->network());
    EXPECT_EQ(Network("icq"), aim->network());
    ASSERT_TRUE(m_icq->largeIcon());
    EXPECT_FALSE(m_icq->largeIcon()->isNull()) << "the picture is staged with the shared images";

    // A second init() reports failure and must not register the protocols again: the count below
    // stays 2.
    EXPECT_FALSE(plugin->init(kPrefix + "/share/zyl/images"));
    EXPECT_EQ(2, plugin->protocolCount());

    QPluginLoader loader(kPrefix + "/lib/zyl/liboscar.so");
    EXPECT_EQ(dynamic_cast<QObject*>(plugin), loader.instance()) << "one root object";
}

TEST_F(PluginLoadingTest, ConnectionsNeedAnAccountAndCallBackOnlyThroughIt)
{
    ASSERT_TRUE(m_icq);
    EXPECT_EQ(nullptr, m_icq->createNewConnection(nullptr));

    CAccountRecorder account;
    account.connection = m_icq->createNewConnection(&account);
    ASSERT_TRUE(account.connection);
    account.connection->addContact(QStringLiteral("12345"), 1, 7, QStringLiteral("Ann"));
    // The connection never signed on, so the request fails before the call returns; the 7 passed
    // to addContact() comes back as the first argument.
    EXPECT_EQ(QStringList { "onError(7, 16)" }, account.texts());
    account.connection->destroy();
    account.connection->setStatus(ContactStatus::Online, 8);
    // The one call is the onError above; setStatus() added none.
    EXPECT_EQ(1, account.calls.size()) << "nothing after destroy()";
}

} // namespace
