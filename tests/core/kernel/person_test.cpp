/*
 * Checks how a person's names, caption, avatar and status are stored, loaded, reported by a
 * protocol and announced. The test person's record counts the personalInfo and contactListData
 * notifications and keeps the sets of pairs committed through setInfos. Tests reset it to {} where
 * the counts that follow should stem from the next step alone. vCard nodes are compared through
 * tree(), which turns a node's children into readable strings.
 */
#include "fakes/test_persons.h"
#include "sequence/outcome.h"
#include "support/qt_printers.h"

#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using NKernel::VCardKey;

// "TAG=text" for each child, in order, with the children of each in brackets.
QStringList tree(NSerialize::CNodePtr const& a_node)
{
    QStringList shown;
    for (NSerialize::CNodePtr const& child : *a_node) {
        QString entry = child->tag() + "=" + child->text();
        // A child without children of its own gets no brackets: an N holding GIVEN=Ivan shows as
        // N=[GIVEN=Ivan], an emptied one as N=.
        if (!child->isEmpty())
            entry += "[" + tree(child).join(",") + "]";
        shown.append(entry);
    }
    return shown;
}

NSerialize::CNodePtr emptyNode()
{
    // The root's own tag does not appear in what tree() returns, so its name plays no part in the
    // comparisons.
    return std::make_shared<NSerialize::CNode>("contact");
}

class PersonTest : public ::testing::Test
{
protected:
    Ptr<CTestPerson> person = _new_ptr(new CTestPerson);
};

TEST_F(PersonTest, VCardWritesOnlyWhatTheCardHoldsAndReportsChanges)
{
    person->setCard({ { NKernel::FirstName, "Ivan" }, { NKernel::NickName, "iv" } }, false);
    person->_setAvatar("0123456789abcdef0123456789abcdef");
    NSerialize::CNodePtr const node = emptyNode();
    // An element that the person knows nothing about; it has to survive every save below.
    node->append("OTHER", "kept");

    EXPECT_TRUE(person->saveVCard(node));
    EXPECT_EQ(
        (QStringList { "OTHER=kept", "N=[GIVEN=Ivan]", "NICKNAME=iv", "IMG_ID=0123456789abcdef0123456789abcdef" }),
        tree(node));
    // Nothing changed since the last save, so the node is left as it is and the result is false.
    EXPECT_FALSE(person->saveVCard(node));

    // A changed name is changed in place; names that become empty go.
    person->setCard({ { NKernel::FirstName, "" }, { NKernel::SecondName, "Petrov" } }, false);
    EXPECT_TRUE(person->saveVCard(node));
    // Position 1 is still N, right after OTHER, so the element was updated and not removed and
    // appended again.
    EXPECT_EQ("N=[FAMILY=Petrov]", tree(node).at(1));
    // A blank name item empties N but keeps the element. The person below holds no name items at
    // all, and saving it removes N, NICKNAME and IMG_ID.
    person->setCard({ { NKernel::SecondName, "" } }, false);
    EXPECT_TRUE(person->saveVCard(node));
    EXPECT_EQ("N=", tree(node).at(1));

    Ptr<CTestPerson> const nameless = _new_ptr(new CTestPerson);
    EXPECT_TRUE(nameless->saveVCard(node));
    EXPECT_EQ(QStringList { "OTHER=kept" }, tree(node));
    // Saving writes to the node only and notifies nobody.
    EXPECT_EQ(0, nameless->record.personalInfo + nameless->record.contactListData);
}

TEST_F(PersonTest, LoadingKeepsPinnedItemsButAlwaysTakesTheAvatar)
{
    NSerialize::CNodePtr const node = emptyNode();
    // append() returns the new child, so GIVEN ends up inside N and not beside it.
    node->append("N", "")->append("GIVEN", "Stored");
    node->append("NICKNAME", "stored nick");
    node->append("IMG_ID", "stored-avatar");
    node->append("C", "stored caption");

    // The pinned caption and the nickname reported by the protocol will both outrank the stored
    // values. The avatar has no such protection, so "old" gives way to the stored one.
    person->setCaptionPinned("Mine");
    person->updateProtocolInfo({ { PROPERTIES::NickName, "reported" } });
    person->_setAvatar("old");
    person->record = {};

    person->loadVCard(node);
    EXPECT_EQ("Mine", person->caption());
    EXPECT_EQ("reported", person->nickName());
    EXPECT_EQ("Stored", person->firstName());
    EXPECT_EQ("stored-avatar", person->avatar());
    // One load gives one notification, although both the first name and the avatar changed.
    EXPECT_EQ(1, person->record.personalInfo);
    EXPECT_EQ(0, person->record.contactListData);

    // An empty node still counts as a load and raises the count from 1 to 2, while a null node is
    // ignored and leaves it there.
    person->loadVCard(emptyNode());
    EXPECT_EQ(2, person->record.personalInfo);
    person->loadVCard(nullptr);
    EXPECT_EQ(2, person->record.personalInfo);
}

TEST_F(PersonTest, ProtocolReportsNotifyByWhatTheyChange)
{
    person->updateProtocolInfo({ { PROPERTIES::Name, "A" }, { PROPERTIES::Email, "x" } });
    EXPECT_EQ("A", person->firstName());
    // The report carries two values but notifies once for each kind, not once for each value.
    EXPECT_EQ(1, person->record.personalInfo);
    EXPECT_EQ(1, person->record.contactListData);

    person->record = {};
    person->updateProtocolInfo({ { PROPERTIES::StatusIcon, 5 }, { PROPERTIES::StatusText, "text" },
        { PROPERTIES::StatusTextHeader, "header" } });
    EXPECT_EQ(5, person->statusIcon());
    EXPECT_EQ("text", person->statusText());
    EXPECT_EQ("header", person->statusTextHeader());
    // Status values are stored and readable at once, yet a report made only of them moves neither
    // counter.
    EXPECT_EQ(0, person->record.personalInfo + person->record.contactListData);

    // The same first name again changes no stored data; only the empty key
    // sets the middle name.
    person->updateProtocolInfo({ { PROPERTIES::Name, "A" }, { PROPERTIES::Family, "B" }, { "", "M" } });
    EXPECT_EQ("B", person->secondName());
    EXPECT_EQ("M", person->middleName());
    // Both counters stood at 0 after the status report, so these single notifications belong to
    // the last report, which changed two names.
    EXPECT_EQ(1, person->record.personalInfo);
    EXPECT_EQ(1, person->record.contactListData);
}

TEST_F(PersonTest, ReportedInformationKeepsOneValuePerKey)
{
    // Three rounds report two keys each. If old values piled up, info() would hold six pairs; it
    // holds two, and the last round's "2" wins.
    for (int round = 0; round < 3; ++round)
        person->updateProtocolInfo({ { PROPERTIES::Email, QString::number(round) }, { PROPERTIES::Name, "A" } });
    QHash<QString, QVariant> const info = person->info();
    EXPECT_EQ(2, info.size());
    EXPECT_EQ(1, info.count(PROPERTIES::Email));
    EXPECT_EQ("2", info.value(PROPERTIES::Email).toString());
}

TEST_F(PersonTest, CaptionIsTheCaptionItemElseTheNicknameAndReportedCaptionsAreTrimmed)
{
    person->setCard({ { NKernel::NickName, "nick" } }, false);
    EXPECT_EQ("nick", person->caption());
    // An empty caption item is still an item, so it hides the nickname instead of falling back to
    // it.
    person->setPureCaption("");
    EXPECT_EQ("", person->caption());

    person->record = {};
    for (int round = 0; round < 2; ++round)
        person->updateProtocolInfo({ { PROPERTIES::Caption, "  Boss  " } });
    EXPECT_EQ("Boss", person->caption());
    // The second report brings the same caption and still notifies, so captions are not filtered
    // by change as the status is.
    EXPECT_EQ(2, person->record.contactListData);
    EXPECT_EQ(0, person->record.personalInfo);
}

TEST_F(PersonTest, StatusChangesNotifyOnlyWhenTheyChangeAndCleaningLeavesUnknown)
{
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), person->status());
    EXPECT_EQ(-1, person->statusIcon());
    person->updateProtocolStatus(ContactStatus::Offline);
    EXPECT_EQ(0, person->record.personalInfo);
    person->updateProtocolStatus(ContactStatus::Online);
    person->updateProtocolExtStatus({ 3, "h", "t" });
    person->updateProtocolExtStatus({ 3, "h", "t" });
    // Going online and the first extended status count one each; the repeated Offline and the
    // repeated extended status add nothing.
    EXPECT_EQ(2, person->record.personalInfo);

    // Cleaning does not return to the initial Offline but to Unknown, and notifies once more.
    person->cleanProtocolInfo();
    EXPECT_EQ(ContactStatus(ContactStatus::Unknown), person->status());
    EXPECT_EQ(-1, person->statusIcon());
    EXPECT_TRUE(person->statusText().isNull());
    EXPECT_EQ(3, person->record.personalInfo);
}

TEST_F(PersonTest, TransactionCommitsTheCollectedPairsOnce)
{
    // Outside a transaction a setter commits by itself: its deferred has succeeded on return and
    // one set of pairs is recorded.
    Ptr<defer::defer_base> const direct = person->setNickName("n");
    EXPECT_TRUE(direct->m_success);
    ASSERT_EQ(1, person->record.setInfos.size());

    person->beginSetInfo();
    // Transactions do not nest. The text is cut to 27 characters, the length of the expected part,
    // so whatever follows the condition is not compared.
    EXPECT_EQ("assert \"!isInTransaction()\"", assertionText([this] { person->beginSetInfo(); }).substr(0, 27));
    // Inside a transaction the setter only collects its pair: the deferred comes back with m_error
    // set, setInfos stays at 1 and firstName() does not change yet.
    Ptr<defer::defer_base> const collected = person->setFirstName("First");
    EXPECT_TRUE(collected->m_error);
    person->setFirstName("Second");
    person->setSecondName("Family");
    EXPECT_EQ(1, person->record.setInfos.size());
    EXPECT_EQ("", person->firstName());

    // The three collected calls become one commit of two pairs, because "Second" replaced "First"
    // under the same key.
    person->endSetInfo();
    ASSERT_EQ(2, person->record.setInfos.size());
    EXPECT_EQ((QHash<VCardKey, QVariant> { { NKernel::FirstName, "Second" }, { NKernel::SecondName, "Family" } }),
        person->record.setInfos.last());
    EXPECT_EQ("Second", person->firstName());
    EXPECT_EQ("assert \"isInTransaction()\"", assertionText([this] { person->endSetInfo(); }).substr(0, 26));
}

TEST_F(PersonTest, CopyAllTakesTheItemsAndFillsAnEmptyCaption)
{
    // This talker gets no caption and no nickname, so the caption that the copy fills in is the
    // "555" it was made with.
    Ptr<CTestTalker> const other = _new_ptr(new CTestTalker("555"));
    other->setCard({ { NKernel::FirstName, "F" } }, true);
    other->_setAvatar("picture");

    person->copyAll(*other);
    EXPECT_EQ("F", person->firstName());
    EXPECT_EQ("picture", person->avatar());
    EXPECT_EQ("555", person->caption());
    EXPECT_EQ(1, person->record.personalInfo);
    EXPECT_EQ(1, person->record.contactListData);
}

} // namespace
