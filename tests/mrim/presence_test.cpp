#include "fakes/signon_fixture.h"
#include "mrimwire.h"
#include "support/event_wait.h"

using namespace NZylNetwork;
using namespace NZylNetwork::NMailRu;
using NSandbox::NMrim::lps;
using NSandbox::NMrim::ul;
using NSandbox::NMrim::WireReader;

namespace {

// Ann and Bob online, each in the other's list.
class MrimPresenceTest : public MrimSignOnTest
{
protected:
    MrimPresenceTest()
        : ann(signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret")))
        , bob(signedOn(QStringLiteral("bob@mail.ru"), QStringLiteral("bobsecret")))
    {
        // Bob's sign-on reaches Ann as three calls. Waiting for all of them before clearing keeps
        // a late one from being counted in a test.
        EXPECT_TRUE(eventWait::until([this] { return ann.account.calls.size() == 3; })) << "bob signing on";
        ann.account.calls.clear();
    }

    // The word and texts of the a_count-th status change Bob's connection
    // sent, once it has arrived.
    QString statusSent(int a_count)
    {
        QList<NSandbox::NMrim::WirePacket> changes;
        EXPECT_TRUE(eventWait::until([&] {
            // The condition runs repeatedly and reads the whole history of connection 1 each time,
            // so the list is rebuilt to avoid counting packets twice.
            changes.clear();
            for (NSandbox::NMrim::WirePacket const& packet : m_standIn.received(1)) {
                if (packet.msg == 0x1022)
                    changes << packet;
            }
            return changes.size() >= a_count;
        }));
        // EXPECT_TRUE does not return, so after a timeout this keeps at() inside the list. The
        // empty string returned instead then fails the caller's comparison.
        if (changes.size() >= a_count) {
            WireReader reader(changes.at(a_count - 1).body);
            quint32 word = 0;
            quint32 trailer = 0;
            QByteArray id;
            QByteArray title;
            QByteArray description;
            EXPECT_TRUE(reader.ul(word) && reader.lps(id) && reader.lps(title) && reader.lps(description)
                && reader.ul(trailer));
            EXPECT_EQ(0xFFFFFFFFu, trailer);
            // Title and description are given in hex, and an empty field leaves nothing between
            // the blanks: "2   " is the word 2 with three empty texts, while "ab" in UTF-16LE
            // appears as 61006200.
            return QStringLiteral("%1 %2 %3 %4")
                .arg(word)
                .arg(QString::fromLatin1(id), QString::fromLatin1(title.toHex()),
                    QString::fromLatin1(description.toHex()));
        }
        return QString();
    }

    // Members are initialised in the order of declaration, so Ann must stay in front of Bob: that
    // gives her connection 0 and him 1, and has her online when he signs on.
    MrimSession& ann;
    MrimSession& bob;
};

TEST_F(MrimPresenceTest, StatusChangesReachTheWatchersWithTheirExtendedStatus)
{
    bob.connection->setStatus(ContactStatus::DoNotDisturb, 5);
    EXPECT_EQ("onStatusChanged(5, 4)", bob.heard().value(0));
    EXPECT_EQ("4 status_dnd  ", statusSent(1));
    ASSERT_TRUE(eventWait::until([this] { return ann.account.calls.size() == 3; }));
    // One change gives two status reports: 7 for the word alone, then 4 once the id status_dnd is
    // taken into account.
    EXPECT_EQ((QStringList { "onContactStatusChanged(bob@mail.ru, 7)", "onContactStatusChanged(bob@mail.ru, 4)",
                  "onContactUpdated(bob@mail.ru, {statusIcon: -1, statusText: , statusTextHeader: }, 0)" }),
        ann.heard());

    // Without an extended icon or header a plain Away goes out as the word 2 alone. With them set,
    // the changes below send the word 4 and an id instead.
    bob.connection->setStatus(ContactStatus::Away, 6);
    EXPECT_EQ("2   ", statusSent(2));
    // Icon 17 goes out as status_4 for Online, the same pair the next test reads in the other
    // direction. Away and FreeForChat send ids of their own in its place and keep only the title.
    bob.account.extendedIcon = 17;
    bob.account.extendedHeader = QStringLiteral("ab");
    bob.connection->setStatus(ContactStatus::Online, 7);
    EXPECT_EQ("4 status_4 61006200 ", statusSent(3)) << "an extended status, the title in UTF-16LE";
    bob.connection->setStatus(ContactStatus::Away, 8);
    EXPECT_EQ("4 STATUS_AWAY 61006200 ", statusSent(4));
    bob.connection->setStatus(ContactStatus::FreeForChat, 9);
    EXPECT_EQ("4 status_chat 61006200 ", statusSent(5));
    bob.account.extendedIcon = -1;
    bob.account.extendedHeader.clear();
    bob.connection->setStatus(ContactStatus::Invisible, 10);
    EXPECT_EQ(QString::number(0x80000000u) + "   ", statusSent(6));
    bob.account.extendedHeader = QStringLiteral("ab");
    // Sends the current status again with the new header: the word stays that of Invisible, the id
    // is empty because the icon is -1, and only the title is added.
    bob.connection->changeXStatus(11);
    EXPECT_EQ(QString::number(0x80000000u) + "  61006200 ", statusSent(7));
    EXPECT_EQ("onSuccess(11)", bob.heard().last());
}

TEST_F(MrimPresenceTest, FixedIdsTurnTheSecondReportAndOtherIdsBecomeIcons)
{
    // Builds the fields in wire order: word, id, title, an empty description, the contact's
    // address, a zero and the client text.
    auto const status = [](quint32 a_word, char const* a_id, char const* a_title) {
        return ul(a_word) + lps(QByteArray(a_id)) + lps(QString::fromLatin1(a_title), true) + lps(QByteArray())
            + lps(QByteArray("bob@mail.ru")) + ul(0) + lps(QByteArray("client"));
    };
    m_standIn.push(0, 0x100F, status(0, "status_dnd", ""));
    m_standIn.push(0, 0x100F, status(0, "status_chat", ""));
    m_standIn.push(0, 0x100F, status(1, "status_4", "Hi"));
    m_standIn.push(0, 0x100F, status(0, "status_4", ""));
    // Four packets of three calls each make 12, so the reports of packet n, counted from 0, start
    // at index 3n: 0, 3, 6 and 9 below.
    ASSERT_TRUE(eventWait::until([this] { return ann.account.calls.size() == 12; }));
    QStringList const heard = ann.heard();
    EXPECT_EQ((QStringList { "onContactStatusChanged(bob@mail.ru, 1)", "onContactStatusChanged(bob@mail.ru, 4)" }),
        heard.mid(0, 2))
        << "do not disturb wins over offline";
    EXPECT_EQ((QStringList { "onContactStatusChanged(bob@mail.ru, 1)", "onContactStatusChanged(bob@mail.ru, 8)" }),
        heard.mid(3, 2));
    // status_4 does not stand for a status of its own, so the second report repeats the first and
    // the id becomes icon 17 in the update.
    EXPECT_EQ((QStringList { "onContactStatusChanged(bob@mail.ru, 7)", "onContactStatusChanged(bob@mail.ru, 7)",
                  "onContactUpdated(bob@mail.ru, {statusIcon: 17, statusText: , statusTextHeader: Hi}, 0)" }),
        heard.mid(6, 3));
    // With the word 0 the same id leaves the contact offline in both reports; only the fixed ids
    // above override the word.
    EXPECT_EQ((QStringList { "onContactStatusChanged(bob@mail.ru, 1)", "onContactStatusChanged(bob@mail.ru, 1)" }),
        heard.mid(9, 2));
}

TEST_F(MrimPresenceTest, ASignOffReachesTheWatchersAsOffline)
{
    bob.connection->setStatus(ContactStatus::Offline, 12);
    ASSERT_TRUE(eventWait::until([this] { return ann.account.calls.size() == 3; }));
    // No id comes with the sign-off, so both reports say offline, and the update carries no icon
    // or texts.
    EXPECT_EQ((QStringList { "onContactStatusChanged(bob@mail.ru, 1)", "onContactStatusChanged(bob@mail.ru, 1)",
                  "onContactUpdated(bob@mail.ru, {statusIcon: -1, statusText: , statusTextHeader: }, 0)" }),
        ann.heard());
}

} // namespace
