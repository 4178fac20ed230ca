/*
 * Runs directory searches, contact information requests and the saving of the user's own details
 * through a whole signed-on session. The account's recorded calls show how each request ended, and
 * the SNACs of family 0x0015 received by the main server show what was really asked. Faults set on
 * that server stand for refusals and silence, with time scaled down so that time-outs pass
 * quickly. Recorded calls are cleared with take() between steps, since an old ending would satisfy
 * the next wait.
 */
#include "oscar/fakes/onlinesession.h"
#include "support/qt_printers.h"

#include "oscarconstants.h"
#include <zyl/network/timescale.h>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::Fault;
using sandbox::oscar::Snac;
using sandbox::oscar::Trigger;

namespace {

class InfoSessionTest : public OnlineSessionTest
{
protected:
    // Searches under cookie 7 and waits for its end.
    bool search(QHash<QString, QVariant> const& a_criteria)
    {
        // Every search uses the same cookie, so an earlier ending still in the record would end
        // this wait at once; a caller that has searched before clears the calls first.
        m_account.connection->searchContact(a_criteria, 0, 7, false);
        return waitFor([&] { return heard(QStringLiteral("onSearchEnded(7")) || heard(QStringLiteral("onError(7")); });
    }

    // The search texts the directory received, with their field: "100:AnnLee".
    QStringList directoryQueries() const
    {
        QStringList queries;
        for (Snac const& snac : m_bos.receivedSnacs(0x0015)) {
            // TLV 1 wraps the directory request. Twelve bytes come before its body, the last two
            // of them being the kind of request.
            QByteArray const meta = sandbox::oscar::readTlvs(snac.body).value(0x0001);
            QByteArray const body = meta.mid(12);
            // The kind has its low byte first: A0 0F is 160 + 15 * 256 = 4000. The size is tested
            // first, so at(10) and at(11) are never read from a shorter array. Requests of another
            // kind, or with a body under 40 bytes, are skipped.
            if (meta.size() < 12 || quint8(meta.at(10)) + (quint8(meta.at(11)) << 8) != 4000 || body.size() < 40)
                continue;
            // The field number stands at offset 36 of the body and the search text runs from
            // offset 40 to the end.
            quint16 const field = sandbox::oscar::readU16(body, 36);
            queries << QStringLiteral("%1:%2").arg(field).arg(QString::fromUtf8(body.mid(40)));
        }
        return queries;
    }
};

TEST_F(InfoSessionTest, ASearchReportsEveryPersonFoundAndEndsOnce)
{
    ASSERT_TRUE(goOnline());
    struct Case
    {
        char const* name;
        QHash<QString, QVariant> criteria;
        char const* query;
    };
    // A number takes precedence over a nickname given with it. First and family name are joined
    // without a space. The search by e-mail address ends up as a query for the number 100002, so
    // the address has been resolved to a number by then.
    Case const cases[] = {
        { "by number", { { PROPERTIES::Uin, "100002" }, { PROPERTIES::NickName, "x" } }, "50:100002" },
        { "by nickname", { { PROPERTIES::NickName, "Bob" } }, "120:Bob" },
        { "by name", { { PROPERTIES::Name, "Ann" }, { PROPERTIES::Family, "Lee" } }, "100:AnnLee" },
        { "by e-mail address", { { PROPERTIES::Email, "ann@example.org" } }, "50:100002" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        m_account.take();
        // However many parts the reply comes in, the account must hear one onContactFound and one
        // onSearchEnded.
        m_bos.directory().setReplyParts(3);
        // The server's record covers the whole session; mid(before) leaves the queries of this
        // case.
        int const before = directoryQueries().size();
        ASSERT_TRUE(search(item.criteria));

        QList<AccountCall> const calls = m_account.calls;
        // Protects at(0) and at(1) below, and prints the recorded calls when the number is wrong.
        ASSERT_EQ(2, calls.size()) << m_account.texts().join(' ').toStdString();
        EXPECT_EQ(QStringLiteral("onContactFound"), calls.at(0).name);
        EXPECT_EQ(QVariant("100002"), calls.at(0).arguments.value(0));
        QHash<QString, QVariant> const record = calls.at(0).arguments.value(1).toHash();
        EXPECT_EQ(QVariant("Bob"), record.value(PROPERTIES::NickName));
        EXPECT_EQ(QVariant("Town"), record.value(PROPERTIES::HomeCity));
        EXPECT_EQ(QStringLiteral("onSearchEnded(7, -1)"), calls.at(1).text());
        EXPECT_EQ(QStringList { QString::fromLatin1(item.query) }, directoryQueries().mid(before));
    }
}

TEST_F(InfoSessionTest, SearchesThatFindNobodyOrCannotRun)
{
    ASSERT_TRUE(goOnline());
    int const sent = m_bos.receivedSnacs(0x0015).size();
    // A first name alone is not enough for a search. It fails with code 8 and nothing is sent to
    // the directory, as the unchanged count shows.
    ASSERT_TRUE(search({ { PROPERTIES::Name, "Ann" } }));
    // The sign-on calls have not been cleared here, so just the last one is compared.
    EXPECT_EQ(QStringList { QStringLiteral("onError(7, 8)") }, m_account.texts().mid(m_account.texts().size() - 1));
    EXPECT_EQ(sent, m_bos.receivedSnacs(0x0015).size());

    m_account.take();
    // Finding nobody ends differently by criterion: an unknown e-mail address gives error 8, an
    // unknown nickname an ordinary end without a contact.
    ASSERT_TRUE(search({ { PROPERTIES::Email, "nobody@example.org" } }));
    EXPECT_EQ(QStringList { QStringLiteral("onError(7, 8)") }, m_account.texts());

    m_account.take();
    ASSERT_TRUE(search({ { PROPERTIES::NickName, "Nobody" } }));
    EXPECT_EQ(QStringList { QStringLiteral("onSearchEnded(7, -1)") }, m_account.texts());
}

// A server exists that answers with an old white-pages "not found" and
// nothing after its result; an error reply has no envelope at all. Both
// end their search, and a search that hears nothing ends in time.
TEST_F(InfoSessionTest, ARefusalAnUnreadableReplyOrSilenceEndsTheSearch)
{
    ASSERT_TRUE(goOnline());
    m_bos.directory().setWhitePagesNotFound(true);
    m_account.take();
    ASSERT_TRUE(search({ { PROPERTIES::NickName, "Bob" } }));
    EXPECT_EQ(QStringList { QStringLiteral("onSearchEnded(7, -1)") }, m_account.texts());
    m_bos.directory().setWhitePagesNotFound(false);

    struct Case
    {
        char const* name;
        Fault::Kind fault;
    };
    // Shortened after the search that gets an answer, so that the silent case reaches its time-out
    // quickly.
    setTimeScale(0.01);
    for (Case const& item : { Case { "an error reply", Fault::ErrorReply }, Case { "silence", Fault::Silent } }) {
        SCOPED_TRACE(item.name);
        // Both faults hit the directory request itself, and the search must end with the same
        // single error in either case.
        m_bos.setFault(Trigger::snac(0x0015, 0x0002), { item.fault, 0 });
        m_account.take();
        ASSERT_TRUE(search({ { PROPERTIES::NickName, "Bob" } }));
        EXPECT_EQ(QStringList { QStringLiteral("onError(7, 8)") }, m_account.texts());
    }
    // Fault and time scale are both undone before the last search, which has to succeed at normal
    // speed in the same session.
    m_bos.clearFaults();
    setTimeScale(1);
    m_account.take();
    ASSERT_TRUE(search({ { PROPERTIES::NickName, "Bob" } }));
    // The contact found is reported before the end, so the last call is the one to compare.
    EXPECT_EQ(QStringLiteral("onSearchEnded(7, -1)"), m_account.texts().last()) << "the session goes on";
}

TEST_F(InfoSessionTest, ContactInformationIsASearchByNumber)
{
    ASSERT_TRUE(goOnline());
    m_account.take();
    m_account.connection->requestContactInfo(QStringLiteral("100002"), 8);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSearchEnded(8")); }));
    // The result arrives as a search result under the request's own cookie, 8.
    EXPECT_EQ(1, heardCalls(QStringLiteral("onContactFound")).size());
}

TEST_F(InfoSessionTest, OwnInformationEndsWithTheDirectorysAnswer)
{
    ASSERT_TRUE(goOnline());
    m_account.take();
    m_account.connection->saveMyInfo(
        { { PROPERTIES::NickName, QStringLiteral("Ann") }, { PROPERTIES::PhoneNumber, QStringLiteral("1") } }, 9);
    // Waits for the first call of any kind; the exact comparison that follows then shows that it
    // is the sole one.
    ASSERT_TRUE(waitFor([&] { return !m_account.calls.isEmpty(); }));
    EXPECT_EQ(QStringList { QStringLiteral("onSuccess(9)") }, m_account.texts());
    // The phone number passed along leaves no entry; the directory has received the nickname
    // alone.
    EXPECT_EQ(QStringList { QStringLiteral("Ann") }, m_world.user(QStringLiteral("100001"))->infoEntries);

    struct Case
    {
        char const* name;
        Fault::Kind fault;
    };
    Case const cases[] = { { "an error reply", Fault::ErrorReply }, { "silence", Fault::Silent } };
    setTimeScale(0.01);
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // The fault applies to the same SNAC as in the search test, but a failed save is reported
        // with code 16 where a failed search gives 8.
        m_bos.setFault(Trigger::snac(0x0015, 0x0002), { item.fault, 0 });
        m_account.take();
        m_account.connection->saveMyInfo({ { PROPERTIES::NickName, QStringLiteral("B") } }, 10);
        ASSERT_TRUE(waitFor([&] { return !m_account.calls.isEmpty(); }));
        EXPECT_EQ(QStringList { QStringLiteral("onError(10, 16)") }, m_account.texts());
    }
}

} // namespace
