/*
 * Drives an account through a fake connection and checks what it makes of the reports that come
 * in: states, settings, groups, contacts, statuses and errors. Tests sign on by asking for online,
 * letting the fake finish its network stage and draining events after each step, then call the
 * account's internal interface as a protocol plug-in would. A contact list counts as loaded at
 * once, while its contacts are placed in slices over later turns of the event loop. The long-list
 * tests therefore hold their own references to the contacts and count after a turn how many have a
 * status. A lost connection clears all of this and ends a placing still under way.
 */
#include "account/connectionreader.h"
#include "core/kernel/fakes/one_account_test.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iprotocol.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ConnectionReaderTest : public OneAccountTest
{
protected:
    // Asks for online and lets the network get as far as connecting.
    void startConnecting()
    {
        m_account->setStatus(ContactStatus::Online);
        settleEvents();
    }

    // Leaves the account connected but without a contact list: a test that needs one reports it
    // and calls onContactListLoaded itself.
    void signOn()
    {
        startConnecting();
        m_connection.completeNetwork();
        settleEvents();
    }

    // Counts over all that the connection has recorded, so the numbers tests expect are running
    // totals: a second check that still reads 1 means that nothing was sent in between.
    int callsOf(QString const& a_operation) const
    {
        QStringList const operations = AccountWorld::operations(m_connection);
        return int(std::count(operations.cbegin(), operations.cend(), a_operation));
    }
};

TEST_F(ConnectionReaderTest, InitMakesOneConnectionWithLocalDefaultsAndItsEndDestroysItOnce)
{
    IProtocol* const protocol = m_world.kernel.plugins().protocolBySign(QStringLiteral("fake://"));
    // The fixture's own account already has a connection, so the checks compare with the counts
    // taken here, not with 1.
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
    // An unknown name reads as a null variant, which keeps it apart from a setting whose value is
    // 0, such as the port above.
    EXPECT_TRUE(account->setting(QStringLiteral("nothing")).isNull());

    account = nullptr;
    // Plain event processing outside a running loop can leave deferred deletes pending, so they
    // are sent by hand before the count is read. A second destruction would make it destroyed + 2.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_world.control->destroyedCount(), destroyed + 1);
}

TEST_F(ConnectionReaderTest, AStoredValueKeepsItsFlagAndAPasswordStaysOutOfTheLog)
{
    // Storing an empty server does not make it one of the settings that settings(true) lists,
    // whereas the proxy password stored below is listed.
    m_account->setSetting(QStringLiteral("server"), QString(), false);
    EXPECT_TRUE(m_account->settings(true).isEmpty());
    m_account->setSetting(QStringLiteral("proxyPassword"), QStringLiteral("s3cret-proxy"), false);
    EXPECT_EQ(m_account->settings(true), QStringList({ "proxyPassword" }));
    // The hash replaces the whole set, local defaults included: the resource is null afterwards
    // and does not fall back to "zyl".
    m_account->setSettingsHash({});
    EXPECT_TRUE(m_account->setting(QStringLiteral("resource")).isNull());
    for (CRecordingSink::Record const& record : logRecords().take())
        EXPECT_EQ(record.message.find(L"s3cret-proxy"), std::wstring::npos);
}

TEST_F(ConnectionReaderTest, ConnectingThenReadyLoadsOnceAndAsksForTheOwnCard)
{
    // Made before the sign-on, since the signal comes during it.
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
    // Stops the test when no card was asked for, as front() on an empty list is undefined.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front().arguments, QVariantList({ QStringLiteral("12") }));
    EXPECT_NE(cards.front().cookie, 0u);

    // A repeated report of the ready state changes nothing.
    m_connection.reportState(csConnected);
    // Drained so that a reaction that was only posted would show in the counts below.
    settleEvents();
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(callsOf(QStringLiteral("requestOfflineMessages")), 1);
}

TEST_F(ConnectionReaderTest, ReadyStraightAfterOfflineLogsTheSkippedStageAndStillConnects)
{
    // Empties the sink, so that the critical records read below come from this report alone.
    logRecords().take();
    m_connection.reportState(csConnected);
    std::vector<std::wstring> const critical = logRecords().take(mlog::LL_CRITICAL);
    EXPECT_NE(std::find(critical.cbegin(), critical.cend(), L"Стадия загрузки была пропущена"), critical.cend());
    // Read without draining events: the request goes out while the ready state is being reported.
    EXPECT_EQ(callsOf(QStringLiteral("requestOfflineMessages")), 1);
}

TEST_F(ConnectionReaderTest, AfterADisconnectNothingTheConnectionToldRemains)
{
    signOn();
    // Contact "77" is put by hand into the group with id 5 and set away, which gives the
    // disconnect one of each thing to clear: a status, a group id, the group's protocol info and
    // both look-ups in the account.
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
    // The local references keep the contact and the group alive, so their own state can be checked
    // after the account has let go of them.
    EXPECT_EQ(contact->status(), ContactStatus(ContactStatus::Unknown));
    EXPECT_EQ(contact->statusIcon(), -1);
    EXPECT_TRUE(contact->groupIds().isEmpty());
    EXPECT_FALSE(group->hasAnyProtocolInfo(m_account));
    EXPECT_FALSE(m_account->contact(QStringLiteral("77")));
    EXPECT_FALSE(m_account->group(5));
    // A null id gives the Zyl account's null group, unlike the unknown id 5, which gives nothing.
    EXPECT_EQ(m_account->group(QVariant()), m_world.kernel.zylAccount->_nullGroup());

    // The next list is taken again.
    m_connection.account()->onContactListLoaded();
    EXPECT_TRUE(m_account->isContactListLoaded());
}

// A list of many thousand contacts reported by the server after a
// reconnection: their statuses forgotten, one of them reported away.
class LongListReaderTest : public ConnectionReaderTest
{
protected:
    static constexpr int kSlice = int(NKernel::CConnectionReader::kListPlacingSlice);
    // Five full slices and 7 contacts more, so that the placing needs at least six slices and
    // cannot end in the first.
    static constexpr int kContacts = 5 * kSlice + 7;

    void reportList()
    {
        IAccountInternal& reader = *m_connection.account();
        reader.onGroupAdded(5, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
        for (int index = 0; index < kContacts; ++index) {
            reader.onContactAdded(uin(index), 5, {}, 0);
            // Forgets the status, so that a known one later shows that the contact was placed.
            m_account->contact(uin(index))->cleanProtocolInfo();
        }
        // Comes after the loop, whose cleaning would wipe it. Contact 1 thus has a known status
        // before any placing.
        reader.onContactStatusChanged(uin(1), ContactStatus::Away);
    }

    static QString uin(int a_index) { return QStringLiteral("c%1").arg(a_index); }

    // To be called while the account still knows the contacts: after a disconnect the look-up
    // finds none, and only these references reach them.
    std::vector<Ptr<NKernel::CContact>> contacts() const
    {
        std::vector<Ptr<NKernel::CContact>> listed;
        for (int index = 0; index < kContacts; ++index)
            listed.push_back(m_account->contact(uin(index)));
        return listed;
    }

    // How many of a_contacts have a known status.
    static int placed(std::vector<Ptr<NKernel::CContact>> const& a_contacts)
    {
        // The qualified call reads CPerson's own status, whatever a derived class makes of it.
        return int(std::count_if(a_contacts.cbegin(), a_contacts.cend(), [](Ptr<NKernel::CContact> const& a_contact) {
            return a_contact->CPerson::status() != ContactStatus::Unknown;
        }));
    }
};

TEST_F(LongListReaderTest, ItsContactsArePlacedASliceATurnAndItsWatchersToldOnceAtTheEnd)
{
    signOn();
    reportList();
    std::vector<Ptr<NKernel::CContact>> const listed = contacts();
    QSignalSpy told(m_account.get(), &NKernel::CAccount::updateProperties);
    m_connection.account()->onContactListLoaded();
    EXPECT_TRUE(m_account->isContactListLoaded());
    int done = placed(listed);
    // One slice at most, and contact 1, whose status was known beforehand.
    EXPECT_LE(done, kSlice + 1);
    // Each turn must place at least one contact, so kContacts turns are enough; the bound ends the
    // loop if the placing stalls.
    for (int turn = 1; done < kContacts && turn < kContacts; ++turn) {
        EXPECT_EQ(told.count(), 0);
        QCoreApplication::processEvents();
        int const now = placed(listed);
        EXPECT_GT(now, done) << "turn " << turn;
        EXPECT_LE(now - done, kSlice) << "turn " << turn;
        done = now;
    }
    EXPECT_EQ(told.count(), 1);
    Ptr<NKernel::CZylContactGroup> const friends = m_account->group(5);
    ASSERT_TRUE(friends);
    for (int index = 0; index < kContacts; ++index) {
        Ptr<NKernel::CContact> const& contact = listed[size_t(index)];
        // A contact whose status was not reported becomes offline once placed; contact 1 keeps its
        // away.
        ContactStatus const expected(index == 1 ? ContactStatus::Away : ContactStatus::Offline);
        ASSERT_EQ(contact->CPerson::status(), expected) << index;
        ASSERT_EQ(contact->allGroups(), QSet<Ptr<NKernel::CZylContactGroup>> { friends }) << index;
    }
}

// The connection goes while the list is placed: the rest is not, and the
// next connection's list is placed whole.
TEST_F(LongListReaderTest, ADisconnectAmidItsPlacingDropsTheRestAndTheNextListIsPlaced)
{
    signOn();
    reportList();
    std::vector<Ptr<NKernel::CContact>> const listed = contacts();
    m_connection.account()->onContactListLoaded();
    m_connection.loseConnection(0);
    // Eight turns are more than the six slices of the list, so a placing that went on after the
    // disconnect would show.
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(m_account->isContactListLoaded());
    EXPECT_FALSE(m_account->contact(uin(0)));
    // Contacts placed before the connection went have lost their status too.
    EXPECT_EQ(placed(listed), 0);

    signOn();
    reportList();
    m_connection.account()->onContactListLoaded();
    for (int turn = 0; turn < kContacts && placed(listed) < kContacts; ++turn)
        QCoreApplication::processEvents();
    // These references date from before the disconnect, so the second list has to bring back the
    // same contact objects.
    EXPECT_EQ(placed(listed), kContacts);
}

TEST_F(ConnectionReaderTest, ConnectingClearsTheShownConnectionError)
{
    signOn();
    m_connection.loseConnection(NZylNetwork::NErrors::NetworkError);
    m_connection.account()->onError(0, NZylNetwork::NErrors::NetworkError);
    EXPECT_EQ(m_world.takePopups().size(), 1);
    // The same error is reported before and after this new attempt and has to pop up both times:
    // starting to connect forgets that it was shown.
    startConnecting();
    m_connection.account()->onError(0, NZylNetwork::NErrors::NetworkError);
    EXPECT_EQ(m_world.takePopups().size(), 1);
}

} // namespace
