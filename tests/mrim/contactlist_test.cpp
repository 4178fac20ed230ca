#include "fakes/signon_fixture.h"
#include "mailrucontactlist.h"
#include "mrimgeneratedworld.h"
#include "mrimsocket.h"
#include "mrimwire.h"
#include "parsers/mrimcontactlistparser.h"
#include "residentmemory.h"
#include "support/event_wait.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>

using namespace NZylNetwork;
using namespace NZylNetwork::NMailRu;
using NSandbox::NMrim::encoded;
using NSandbox::NMrim::lps;
using NSandbox::NMrim::record;
using NSandbox::NMrim::ul;
using NSandbox::NMrim::WireField;

namespace {

constexpr char kContactMask[] = "uussuussssus";

QByteArray listHead(quint32 a_groups, QString const& a_groupMask = QStringLiteral("us"),
    QString const& a_contactMask = QString::fromLatin1(kContactMask))
{
    return ul(0) + ul(a_groups) + lps(a_groupMask.toLatin1()) + lps(a_contactMask.toLatin1());
}

QByteArray group(quint32 a_number, QString const& a_name)
{
    return record(QStringLiteral("us"), { { a_number << 24, {} }, { 0, encoded(a_name, true) } });
}

QByteArray contact(quint32 a_flags, QByteArray const& a_address, quint32 a_status, QByteArray const& a_id)
{
    return record(QString::fromLatin1(kContactMask),
        { { a_flags, {} }, { 5, {} }, { 0, a_address }, { 0, encoded(QStringLiteral("Nick"), true) }, { 0, {} },
            { a_status, {} }, { 0, {} }, { 0, a_id }, { 0, {} }, { 0, {} }, { 0, {} }, { 0, "client" } });
}

// A list of thousands of records, one packet of the generated world's
// layout, with a presence the server sent after it.
QByteArray listOf(int a_groups, int a_contacts)
{
    QByteArray body = listHead(quint32(a_groups));
    for (int number = 0; number < a_groups; ++number)
        body += group(quint32(number), QStringLiteral("Группа %1").arg(number));
    for (int index = 0; index < a_contacts; ++index)
        body += contact(quint32(index % a_groups) << 24, "c" + QByteArray::number(index) + "@mail.ru", 1, "");
    return body;
}

// Counts the turns of the event loop: a zero timer fires once in each.
struct TurnCounter
{
    TurnCounter()
    {
        QObject::connect(&beat, &QTimer::timeout, [this] { ++turn; });
        beat.start(0);
    }

    QTimer beat;
    int turn = 0;
};

// Cat online with an empty list; the lists of the tests are pushed to her
// connection.
class MrimContactListTest : public MrimSignOnTest
{
protected:
    MrimContactListTest()
    {
        NSandbox::NMrim::MrimUser user;
        user.address = QStringLiteral("cat@mail.ru");
        user.password = QStringLiteral("c");
        m_standIn.world().users << user;
        cat = &signedOn(QStringLiteral("cat@mail.ru"), QStringLiteral("c"));
    }

    // The reports of one pushed list, up to the loaded list.
    QStringList heardFor(QByteArray const& a_body)
    {
        cat->account.calls.clear();
        m_standIn.push(0x1037, a_body);
        EXPECT_TRUE(eventWait::until([this] {
            return !cat->account.calls.isEmpty() && cat->account.calls.last().name == "onContactListLoaded";
        }));
        QStringList heard = cat->heard();
        // The icon hash is the time of arrival.
        heard.replaceInStrings(QRegularExpression(QStringLiteral("iconHash: [^}]*")), QStringLiteral("iconHash: T"));
        return heard;
    }

    MrimSession* cat = nullptr;
};

TEST_F(MrimContactListTest, GroupsComeFirstThenEachLiveContactWithItsPresence)
{
    QByteArray const body = listHead(2) + group(0, QStringLiteral("General")) + group(1, QStringLiteral("Work"))
        + contact(0 << 24, "c1@mail.ru", 1, "status_dnd") + contact((1 << 24) | 1, "c2@mail.ru", 0, "")
        + contact(1 << 24, "c3@mail.ru", 2, "status_4");
    QString const props
        = QStringLiteral("caption: Nick, maClient: client, maGroupId: %1, maIntFlags: 0, maStatus: %2, "
                         "mailRuId: 5, phoneNumber: , statusIcon: %3, statusText: , statusTextHeader: ");
    EXPECT_EQ((QStringList { "onGroupAdded(0, {caption: General}, 0)", "onGroupAdded(1, {caption: Work}, 0)",
                  "onContactAdded(c1@mail.ru, 0, {}, 0)",
                  "onContactUpdated(c1@mail.ru, {" + props.arg(0).arg(1).arg(-1) + "}, 0)",
                  "onContactStatusChanged(c1@mail.ru, 7)", "onContactStatusChanged(c1@mail.ru, 4)",
                  "onContactUpdated(c1@mail.ru, {statusIcon: -1, statusText: , statusTextHeader: }, 0)",
                  "onContactUpdated(c1@mail.ru, {iconHash: T}, 0)", "onContactStatusChanged(c2@mail.ru, 1)",
                  "onContactStatusChanged(c2@mail.ru, 1)",
                  "onContactUpdated(c2@mail.ru, {statusIcon: -1, statusText: , statusTextHeader: }, 0)",
                  "onContactUpdated(c2@mail.ru, {iconHash: T}, 0)", "onContactAdded(c3@mail.ru, 1, {}, 0)",
                  "onContactUpdated(c3@mail.ru, {" + props.arg(1).arg(2).arg(17) + "}, 0)",
                  "onContactStatusChanged(c3@mail.ru, 6)", "onContactStatusChanged(c3@mail.ru, 6)",
                  "onContactUpdated(c3@mail.ru, {statusIcon: 17, statusText: , statusTextHeader: }, 0)",
                  "onContactUpdated(c3@mail.ru, {iconHash: T}, 0)", "onContactListLoaded()" }),
        heardFor(body));
    CMailRuContactList const* const mirror = cat->connection->contactList();
    ASSERT_NE(nullptr, mirror);
    EXPECT_NE(nullptr, mirror->findContactItem(QStringLiteral("c3@mail.ru"), 1));
    EXPECT_EQ(nullptr, mirror->findContactItem(QStringLiteral("c3@mail.ru"), 0));
    EXPECT_NE(nullptr, mirror->findContactItem(QStringLiteral("c3@mail.ru"), 0xFFFFFFFF));
    EXPECT_EQ(nullptr, mirror->findContactItem(QStringLiteral("c2@mail.ru"), 0xFFFFFFFF));
    EXPECT_EQ(2u, cat->connection->nextGroupId());

    QStringList const cut = heardFor(body.left(body.size() - 3));
    EXPECT_EQ(2, cut.filter("onContactUpdated(").filter("iconHash").size()) << "a contact cut short ends the list";
    EXPECT_EQ("onContactListLoaded()", cut.last());
}

TEST_F(MrimContactListTest, ListsWithoutRecordsEndAtOnceWhateverTheirUnusedMasks)
{
    EXPECT_EQ(QStringList { "onContactListLoaded()" }, heardFor(ul(1)));
    EXPECT_EQ(QStringList { "onContactListLoaded()" }, heardFor(listHead(0, "", "")));
    EXPECT_EQ((QStringList {
                  "onGroupAdded(0, {caption: A}, 0)", "onGroupAdded(7, {caption: G}, 0)", "onContactListLoaded()" }),
        heardFor(listHead(2) + group(255, QStringLiteral("A")) + group(7, QStringLiteral("G"))))
        << "a group numbered 255 takes its position";
}

// A list of thousands reaches the account in slices over many turns, each a
// small share of it, and whole; what the server sent after the list comes after
// it, so that the later presence stays.
TEST_F(MrimContactListTest, AListOfThousandsComesInSmallSlicesOverManyTurnsWholeAndBeforeWhatFollowsIt)
{
    constexpr int kGroups = 3;
    constexpr int kContacts = 6000;
    TurnCounter turns;
    QHash<int, int> recordsInTurn;
    cat->account.afterCall = [&](AccountCall const& a_call) {
        if (a_call.name == "onContactAdded" || a_call.name == "onGroupAdded")
            ++recordsInTurn[turns.turn];
    };
    QByteArray const away = ul(0) + lps(QByteArray()) + lps(QByteArray()) + lps(QByteArray())
        + lps(QByteArray("c5999@mail.ru")) + ul(0) + lps(QByteArray("client"));
    m_standIn.push(0x1037, listOf(kGroups, kContacts));
    m_standIn.push(0x100F, away);
    QString const last = QStringLiteral("onContactStatusChanged(c5999@mail.ru, 1)");
    ASSERT_TRUE(eventWait::until([&] { return cat->heard().contains(last); }, std::chrono::milliseconds(120000)));
    cat->account.afterCall = nullptr;

    int most = 0;
    for (int const records : recordsInTurn)
        most = std::max(most, records);
    EXPECT_LE(most, kContacts / 4) << "in " << recordsInTurn.size() << " turns";
    QStringList const heard = cat->heard();
    EXPECT_EQ(kGroups, heard.filter(QRegularExpression(QStringLiteral("^onGroupAdded\\("))).size());
    QSet<QString> added;
    for (AccountCall const& call : cat->account.calls) {
        if (call.name == "onContactAdded")
            added.insert(call.arguments.value(0).toString());
    }
    EXPECT_EQ(kContacts, added.size());
    EXPECT_TRUE(added.contains("c0@mail.ru"));
    EXPECT_TRUE(added.contains("c5999@mail.ru"));
    EXPECT_EQ(1, heard.count(QStringLiteral("onContactListLoaded()")));
    EXPECT_LT(heard.indexOf(QStringLiteral("onContactListLoaded()")), heard.indexOf(last));
    EXPECT_EQ(last, heard.filter(QStringLiteral("onContactStatusChanged(c5999@mail.ru")).last())
        << "the presence sent after the list is the one that stays";
}

// A list whose groups the body cuts short cannot be trusted: the connection
// ends with a network error, also when the cut is found slices into it.
TEST_F(MrimContactListTest, AListCutWithinItsGroupsEndsTheConnection)
{
    for (int const groups : { 2, 2000 }) {
        QByteArray const body = listOf(groups, 0);
        cat->account.calls.clear();
        m_standIn.push(0x1037, body.left(body.size() - 3));
        ASSERT_TRUE(eventWait::until([&] { return cat->heardState(csDisconnected); })) << groups;
        EXPECT_TRUE(cat->heard().contains("onError(0, 12)")) << groups;
        EXPECT_FALSE(cat->heard().contains("onContactListLoaded()")) << groups;
        EXPECT_EQ(nullptr, cat->connection->socket()) << groups;
        if (groups == 2) {
            cat->connection->setStatus(ContactStatus::Online, 2);
            ASSERT_TRUE(eventWait::until([&] { return cat->heardState(csConnected); }));
            ASSERT_TRUE(eventWait::until([&] { return cat->heard().contains("onContactListLoaded()"); }));
        }
    }
}

// A list whose masks make records of a few bytes, or past the groups a
// list may hold, cannot be trusted: the connection ends with a network
// error before any of it is taken, and the next sign-on takes the list.
TEST_F(MrimContactListTest, AListWhoseMasksLackTheFieldsReadOrPastItsGroupsEndsTheConnection)
{
    quint32 const tooMany = CMrimContactListReader::kMaxGroups + 1;
    struct Case
    {
        char const* what;
        QByteArray body;
    };
    Case const cases[] = {
        { "groups without names", listHead(2, "u") + ul(0) + ul(1 << 24) },
        { "names before flags", listHead(1, "su") + lps("G") + ul(0) },
        { "contacts of flags alone", listHead(0, "us", "u") + ul(0).repeated(16) },
        { "contacts without addresses", listHead(0, "us", "uu") + ul(0).repeated(16) },
        { "too many groups", listOf(int(tooMany), 0) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        cat->account.calls.clear();
        m_standIn.push(0x1037, c.body);
        ASSERT_TRUE(eventWait::until([&] { return cat->heardState(csDisconnected); }));
        EXPECT_TRUE(cat->heard().contains("onError(0, 12)"));
        EXPECT_TRUE(cat->heard().filter("onGroupAdded").isEmpty());
        EXPECT_FALSE(cat->heard().contains("onContactListLoaded()"));
        cat->connection->setStatus(ContactStatus::Online, 2);
        ASSERT_TRUE(eventWait::until([&] { return cat->heard().contains("onContactListLoaded()"); }));
    }
    QStringList const most = heardFor(listOf(int(tooMany - 1), 0));
    EXPECT_EQ("onContactListLoaded()", most.last()) << "the most groups a list may hold";
    EXPECT_TRUE(most.filter("onError").isEmpty());
}

// What waits behind a list being taken stays within the socket's bound
// however much the server sends, and all of it comes after the list.
TEST_F(MrimContactListTest, WhatWaitsBehindAListIsBoundedAndNoneOfItIsLost)
{
    QString const dog = QStringLiteral("dog@mail.ru");
    constexpr int kMessages = 500;
    qint64 most = 0;
    TurnCounter turns;
    QObject::connect(&turns.beat, &QTimer::timeout, [&] {
        if (CMrimSocket const* const socket = cat->connection->socket())
            most = std::max(most, socket->waitingBytes());
    });
    m_standIn.push(0x1037, listOf(3, 6000));
    m_standIn.injectFlood(dog, QStringLiteral("cat@mail.ru"), kMessages, QString(4000, QLatin1Char('x')));
    // Counted without formatting every call: their texts are long.
    auto const received = [&] {
        return std::count_if(cat->account.calls.cbegin(), cat->account.calls.cend(),
            [](AccountCall const& a_call) { return a_call.name == "onMessageReceived"; });
    };
    ASSERT_TRUE(eventWait::until([&] { return received() == kMessages; }, std::chrono::milliseconds(240000)))
        << received();
    EXPECT_LE(most, CMrimSocket::kWaitingBytes + 16 * 1024) << "one message may pass the bound";
    EXPECT_GT(most, 0) << "the flood waited behind the list";
    QStringList const heard = cat->heard();
    EXPECT_LT(heard.indexOf("onContactListLoaded()"), heard.indexOf(heard.filter("onMessageReceived(dog").first()));
}

// The contacts past those a list may hold refuse the list.
TEST(MrimContactListReader, ContactsPastTheMostAListMayHoldRefuseIt)
{
    MrimContactListBody body;
    body.groupMask = QStringLiteral("us");
    body.contactMask = QStringLiteral("uus");
    body.records = (ul(0) + ul(0) + lps("a")).repeated(int(CMrimContactListReader::kMaxContacts) + 1);
    CMrimContactListReader reader(std::move(body));
    EXPECT_EQ(int(CMrimContactListReader::kMaxContacts), reader.next(CMrimContactListReader::kMaxContacts).size());
    EXPECT_THROW(reader.next(1), CInvalidPacketException);
}

// Letters a mask may hold and the reader does not know take no bytes: a
// mask of a few of them behind the fields read costs nothing on the wire
// but a turn of the reader for each letter of each record. Such a mask is
// refused before the first record is read.
TEST(MrimContactListReader, AMaskOfLettersThatTakeNoBytesIsRefusedBeforeAnyRecord)
{
    struct Case
    {
        char const* what;
        QString groupMask;
        QString contactMask;
        int groups;
    };
    QString const padding(200000, QLatin1Char('z'));
    Case const cases[] = {
        { "contacts", QStringLiteral("us"), QStringLiteral("uus") + padding, 0 },
        { "groups", QStringLiteral("us") + padding, QStringLiteral("uus"), 1000 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        MrimContactListBody body;
        body.groupCount = quint32(c.groups);
        body.groupMask = c.groupMask;
        body.contactMask = c.contactMask;
        body.records = (ul(0) + lps("g")).repeated(c.groups) + (ul(0) + ul(0) + lps("a")).repeated(2000);
        CMrimContactListReader reader(std::move(body));
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(reader.next(c.groups + 2000), CInvalidPacketException);
        std::cout << c.what << ": " << clock.elapsed() << " ms\n";
    }
}

// The mirror merges later records of an entry into it.
TEST(MailRuContactList, LaterRecordsModifyMoveAndRemoveEntries)
{
    CMailRuContactList mirror;
    int added = 0;
    int modified = 0;
    int removed = 0;
    QList<quint32> moved;
    QObject::connect(&mirror, &CMailRuContactList::newItem, [&] { ++added; });
    QObject::connect(&mirror, &CMailRuContactList::itemModified, [&] { ++modified; });
    QObject::connect(&mirror, &CMailRuContactList::itemRemoved, [&] { ++removed; });
    QObject::connect(&mirror, &CMailRuContactList::itemMoved,
        [&](MrimContactListItem*, quint32 a_oldGroup) { moved << a_oldGroup; });
    MrimContactListItem entry;
    entry.name = QStringLiteral("a@mail.ru");
    entry.id = 20;
    entry.properties = { { "maGroupId", 1u }, { "statusIcon", "status_4" }, { "statusText", "t" } };
    mirror.addItem(entry);
    ASSERT_EQ(1, added);
    EXPECT_EQ(QVariant(20u), mirror.findContactItem(QStringLiteral("a@mail.ru"), 1)->properties.value("mailRuId"));

    mirror.addItem(entry);
    ASSERT_EQ(1, modified);
    MrimContactListItem const* const kept = mirror.findItem(20, MrimContact);
    ASSERT_NE(nullptr, kept);
    EXPECT_FALSE(kept->properties.contains("statusIcon"));
    EXPECT_FALSE(kept->properties.contains("statusText"));

    entry.properties.insert("maGroupId", 2u);
    mirror.addItem(entry);
    EXPECT_EQ(QList<quint32> { 1 }, moved);
    EXPECT_TRUE(mirror.findItem(20, MrimContact)->properties.contains("statusIcon")) << "a move keeps the status";

    entry.flags = 1;
    mirror.addItem(entry);
    EXPECT_EQ(1, removed);
    EXPECT_EQ(nullptr, mirror.findItem(20, MrimContact));
    mirror.addItem(entry);
    EXPECT_EQ(1, removed) << "a removal of an entry that is gone is ignored";

    EXPECT_EQ(0u, mirror.nextGroupId());
    for (quint32 number : { 0u, 1u, 2u }) {
        MrimContactListItem group;
        group.type = MrimGroup;
        group.id = number;
        mirror.addItem(group);
    }
    EXPECT_EQ(3u, mirror.nextGroupId());
    MrimContactListItem gone;
    gone.type = MrimGroup;
    gone.id = 1;
    gone.flags = 1;
    mirror.addItem(gone);
    EXPECT_EQ(1u, mirror.nextGroupId());
}

// Ids are compared whole: contacts 65,536 places apart are two entries.
TEST(MailRuContactList, IdsThatShareTheirLowSixteenBitsStayApart)
{
    CMailRuContactList mirror;
    int added = 0;
    QObject::connect(&mirror, &CMailRuContactList::newItem, [&] { ++added; });
    MrimContactListItem entry;
    for (auto const& [id, name] : { std::pair { 20u, "a@mail.ru" }, std::pair { 20u + 0x10000u, "b@mail.ru" } }) {
        entry.id = id;
        entry.name = QString::fromLatin1(name);
        mirror.addItem(entry);
    }
    EXPECT_EQ(2, added);
    ASSERT_NE(nullptr, mirror.findItem(20, MrimContact));
    EXPECT_EQ("a@mail.ru", mirror.findItem(20, MrimContact)->name);
    EXPECT_EQ("b@mail.ru", mirror.findItem(20 + 0x10000, MrimContact)->name);

    // A later record of the same id under another address is found by it.
    entry.name = QStringLiteral("c@mail.ru");
    mirror.addItem(entry);
    EXPECT_EQ(nullptr, mirror.findContactItem(QStringLiteral("b@mail.ru"), 0xFFFFFFFF));
    EXPECT_EQ(20u + 0x10000u, mirror.findContactItem(QStringLiteral("c@mail.ru"), 0xFFFFFFFF)->id);
    EXPECT_EQ(2, added);
}

// The generated world of 100,000 contacts signs on: every contact reaches
// the account once, in its own group.
// A 4 MB list of a million 4-byte groups, as anyone on the path may send
// it, is refused whole: the plug-in holds no more than its body.
TEST_F(MrimSignOnTest, ACraftedListOfAMillionGroupsIsRefusedWithinTheMemoryOfItsBody)
{
    NSandbox::NMrim::MrimUser cat;
    cat.address = QStringLiteral("cat@mail.ru");
    cat.password = QStringLiteral("c");
    m_standIn.world().users << cat;
    m_standIn.setCraftedList(QStringLiteral("u"), 1000000);
    long const before = peakResidentKb();
    MrimSession& session = this->session(cat.address, cat.password);
    session.connection->setStatus(ContactStatus::Online, 1);
    ASSERT_TRUE(
        eventWait::until([&] { return session.heardState(csDisconnected); }, std::chrono::milliseconds(240000)));
    long const grown = peakResidentKb() - before;
    RecordProperty("peak_growth_kb", int(grown));
    std::printf("peak resident growth %ld kB\n", grown);
    EXPECT_TRUE(session.heard().contains("onError(0, 12)"));
    EXPECT_TRUE(session.heard().filter("onGroupAdded").isEmpty());
    // The body, its copies in the stand-in and the parse's buffers, and what
    // the sanitizer keeps of freed memory; a million groups took 778 MB.
    EXPECT_LT(grown, 200 * 1024);
}

TEST_F(MrimSignOnTest, AHundredThousandContactsSignOnWhole)
{
    constexpr int kContacts = 100000;
    // The stand-in writes the list in this process, before the client reads
    // the login's acceptance: on a busy machine that takes longer than the
    // sign-on's 10 s wait for an answer, which runs at six times its length.
    NZylNetwork::setTimeScale(6);
    m_standIn.setWorld(NSandbox::NMrim::generatedMrimWorld(kContacts));
    MrimSession& demo = session(QStringLiteral("demo@mail.ru"), QStringLiteral("demo"));
    demo.connection->setStatus(ContactStatus::Online, 1);
    // A bound for a stuck sign-on only; the list itself takes seconds.
    ASSERT_TRUE(eventWait::until(
        [&] {
            return demo.heardState(csDisconnected)
                || std::any_of(demo.account.calls.cbegin(), demo.account.calls.cend(),
                    [](AccountCall const& a_call) { return a_call.name == "onContactListLoaded"; });
        },
        std::chrono::milliseconds(240000)));
    ASSERT_FALSE(demo.heardState(csDisconnected)) << demo.heard().mid(0, 5).join(' ').toStdString();
    QSet<QString> added;
    int wrongGroups = 0;
    for (AccountCall const& call : demo.account.calls) {
        if (call.name != "onContactAdded")
            continue;
        QString const uin = call.arguments.value(0).toString();
        added.insert(uin);
        wrongGroups += call.arguments.value(1).toUInt() != uin.mid(1, uin.indexOf('@') - 1).toUInt() % 3;
    }
    EXPECT_EQ(kContacts, added.size());
    EXPECT_EQ(0, wrongGroups);
}

} // namespace
