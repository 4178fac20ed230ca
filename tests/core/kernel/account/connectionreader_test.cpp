#include "core/kernel/fakes/account_world.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iprotocol.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One "fake://" account "12" of the Zyl account, with its fake connection.
class ConnectionReaderTest : public testing::Test
{
protected:
    ConnectionReaderTest()
        : m_account(m_world.makeAccount(QStringLiteral("12")))
        , m_connection(m_world.lastConnection())
    {
    }

    // Asks for online and lets the network get as far as connecting.
    void startConnecting()
    {
        m_account->setStatus(ContactStatus::Online);
        settleEvents();
    }

    void signOn()
    {
        startConnecting();
        m_connection.completeNetwork();
        settleEvents();
    }

    int callsOf(QString const& a_operation) const
    {
        QStringList const operations = AccountWorld::operations(m_connection);
        return int(std::count(operations.cbegin(), operations.cend(), a_operation));
    }

    AccountWorld m_world;
    Ptr<NKernel::CAccount> m_account;
    IFakeConnectionControl& m_connection;
};

TEST_F(ConnectionReaderTest, InitMakesOneConnectionWithLocalDefaultsAndItsEndDestroysItOnce)
{
    IProtocol* const protocol = m_world.kernel.plugins().protocolBySign(QStringLiteral("fake://"));
    int const connections = m_world.control->connectionCount();
    int const destroyed = m_world.control->destroyedCount();
    Ptr<NKernel::CAccount> account = m_world.kernel.account(QStringLiteral("34"));
    account->init(protocol);
    EXPECT_EQ(m_world.control->connectionCount(), connections + 1);
    EXPECT_EQ(account->settings(false),
        QStringList(
            { "port", "proxyHost", "proxyPassword", "proxyPort", "proxyType", "proxyUser", "resource", "server" }));
    EXPECT_TRUE(account->settings(true).isEmpty());
    EXPECT_EQ(account->setting(QStringLiteral("resource")), QVariant(QStringLiteral("zyl")));
    EXPECT_EQ(account->setting(QStringLiteral("port")), QVariant(0));
    EXPECT_TRUE(account->setting(QStringLiteral("nothing")).isNull());

    account = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_world.control->destroyedCount(), destroyed + 1);
}

TEST_F(ConnectionReaderTest, AStoredValueKeepsItsFlagAndAPasswordStaysOutOfTheLog)
{
    m_account->setSetting(QStringLiteral("server"), QString(), false);
    EXPECT_TRUE(m_account->settings(true).isEmpty());
    m_account->setSetting(QStringLiteral("proxyPassword"), QStringLiteral("s3cret-proxy"), false);
    EXPECT_EQ(m_account->settings(true), QStringList({ "proxyPassword" }));
    m_account->setSettingsHash({});
    EXPECT_TRUE(m_account->setting(QStringLiteral("resource")).isNull());
    for (CRecordingSink::Record const& record : logRecords().take())
        EXPECT_EQ(record.message.find(L"s3cret-proxy"), std::wstring::npos);
}

TEST_F(ConnectionReaderTest, ConnectingThenReadyLoadsOnceAndAsksForTheOwnCard)
{
    QSignalSpy connected(m_world.kernel.zylAccount.get(), &NKernel::CZylAccount::accountConnected);
    signOn();
    EXPECT_EQ(m_account->state(), csConnected);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(callsOf(QStringLiteral("requestOfflineMessages")), 1);
    QList<FakeCall> cards;
    for (FakeCall const& call : m_connection.calls()) {
        if (call.operation == QLatin1String("requestContactInfo"))
            cards.append(call);
    }
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front().arguments, QVariantList({ QStringLiteral("12") }));
    EXPECT_NE(cards.front().cookie, 0u);

    // A repeated report of the ready state changes nothing.
    m_connection.reportState(csConnected);
    settleEvents();
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(callsOf(QStringLiteral("requestOfflineMessages")), 1);
}

TEST_F(ConnectionReaderTest, ReadyStraightAfterOfflineLogsTheSkippedStageAndStillConnects)
{
    logRecords().take();
    m_connection.reportState(csConnected);
    std::vector<std::wstring> const critical = logRecords().take(mlog::LL_CRITICAL);
    EXPECT_NE(std::find(critical.cbegin(), critical.cend(), L"Стадия загрузки была пропущена"), critical.cend());
    EXPECT_EQ(callsOf(QStringLiteral("requestOfflineMessages")), 1);
}

TEST_F(ConnectionReaderTest, AfterADisconnectNothingTheConnectionToldRemains)
{
    signOn();
    Ptr<NKernel::CContact> const contact
        = m_world.kernel.manager()._contactFactory()->_create(Uin(QStringLiteral("77")), m_account);
    Ptr<NKernel::CZylContactGroup> const group = m_world.kernel.manager()._groupFactory()->_create(
        QStringLiteral("Друзья"), m_world.kernel.zylAccount, QString());
    m_world.kernel.manager()._groupFactory()->_attache(group);
    m_account->attachGroup(group, 5);
    group->addProtocolInfo(m_account, 5, {});
    m_account->attachContact(contact, contact->uin());
    contact->addGroupId(NKernel::CGroupId(5));
    contact->updateProtocolStatus(ContactStatus::Away);
    // Its watchers learn when the whole list is in.
    QSignalSpy loaded(m_account.get(), &NKernel::CAccount::updateProperties);
    m_connection.account()->onContactListLoaded();
    EXPECT_TRUE(m_account->isContactListLoaded());
    EXPECT_EQ(loaded.count(), 1);

    m_connection.loseConnection(0);
    EXPECT_FALSE(m_account->isContactListLoaded());
    EXPECT_EQ(contact->status(), ContactStatus(ContactStatus::Unknown));
    EXPECT_EQ(contact->statusIcon(), -1);
    EXPECT_TRUE(contact->groupIds().isEmpty());
    EXPECT_FALSE(group->hasAnyProtocolInfo(m_account));
    EXPECT_FALSE(m_account->contact(QStringLiteral("77")));
    EXPECT_FALSE(m_account->group(5));
    EXPECT_EQ(m_account->group(QVariant()), m_world.kernel.zylAccount->_nullGroup());

    // The next list is taken again.
    m_connection.account()->onContactListLoaded();
    EXPECT_TRUE(m_account->isContactListLoaded());
}

TEST_F(ConnectionReaderTest, ConnectingClearsTheShownConnectionError)
{
    signOn();
    m_connection.loseConnection(NZylNetwork::NErrors::NetworkError);
    m_connection.account()->onError(0, NZylNetwork::NErrors::NetworkError);
    EXPECT_EQ(m_world.takePopups().size(), 1);
    startConnecting();
    m_connection.account()->onError(0, NZylNetwork::NErrors::NetworkError);
    EXPECT_EQ(m_world.takePopups().size(), 1);
}

} // namespace
