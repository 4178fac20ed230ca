/*
 * Fills the group combo box from a fake account with three groups and checks which row it selects,
 * when it becomes editable and when it shows a hint. The fixture makes the account the active one
 * of a fake core. A test picks the account's preferred group, hands the core to the box with fill
 * and then reads the box, or moves its index as a user would.
 */
#include "support/fakes/fake_kernel.h"
#include "support/fakes/null_contactlist.h"
#include "support/qt_printers.h"
#include <weftline/reference/iterator_impl.h>
#include <zyl/controls/groupcombobox.h>
#include <zyl/controls/tiplabel.h>

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

class CFakeGroup : public CNullZylContactGroup
{
public:
    CFakeGroup(QString a_caption, bool a_userGroup)
        : m_caption(std::move(a_caption))
        , m_userGroup(a_userGroup)
    {
    }
    QString caption() const override { return m_caption; }
    bool isUserGroup() const override { return m_userGroup; }

private:
    QString m_caption;
    bool m_userGroup;
};

class CGroupsAccount : public CFakeZylAccount
{
public:
    Ptr<IZylContactGroup> defaultGroup() override { return preferred; }
    // The flag is ignored, so user groups and others come out alike and leaving out the second
    // group is the box's own work.
    Ptr<IIterator<IZylContactGroup>> groupsIterator(bool) override
    {
        return _new_ptr(new CIteratorPtr<IZylContactGroup, QList<Ptr<IZylContactGroup>>>(groups));
    }

    QList<Ptr<IZylContactGroup>> groups;
    Ptr<IZylContactGroup> preferred;
};

class GroupComboBoxTest : public testing::Test
{
protected:
    GroupComboBoxTest()
    {
        core->accounts = accounts;
        accounts->active = account;
        // Only the first and the last are user groups. With the new-group entry in row 0,
        // groups[0] is row 1 and groups[2] is row 2, while groups[1] has no row.
        for (auto const& [caption, user] :
            { std::pair("Друзья", true), std::pair("Общие", false), std::pair("Работа", true) })
            account->groups.append(_new_ptr(new CFakeGroup(QString::fromUtf8(caption), user)));
    }
    QList<CTipLabel*> hints() const { return box.findChildren<CTipLabel*>(); }

    Ptr<CFakeZylCore> core = _new_ptr(new CFakeZylCore);
    Ptr<CFakeAccountManager> accounts = _new_ptr(new CFakeAccountManager);
    Ptr<CGroupsAccount> account = _new_ptr(new CGroupsAccount);
    // Declared last, so it is destroyed first, while the fixture still holds the core and the
    // account.
    CGroupComboBox box;
};

} // namespace

TEST_F(GroupComboBoxTest, selectsTheDefaultUserGroup)
{
    account->preferred = account->groups[2];
    box.fill(core);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Новая группа"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("Друзья"));
    EXPECT_EQ(box.itemText(2), QStringLiteral("Работа"));
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_FALSE(box.isEditable());
    EXPECT_EQ(box.currentGroup(), QStringLiteral("Работа"));
    EXPECT_TRUE(hints().isEmpty());
}

TEST_F(GroupComboBoxTest, aDefaultGroupThatIsNoUserGroupSelectsANewGroupWithoutAHint)
{
    account->preferred = account->groups[1];
    box.fill(core);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_TRUE(box.isEditable());
    EXPECT_TRUE(hints().isEmpty());
}

TEST_F(GroupComboBoxTest, choosingANewGroupLaterShowsTheHintAndFillsTheLine)
{
    // Starts on row 1, so that the move to row 0 is a real change; a combo box sends no change
    // signal for the index it already has.
    account->preferred = account->groups[0];
    box.fill(core);
    box.setCurrentIndex(0);
    ASSERT_EQ(hints().size(), 1);
    EXPECT_EQ(hints()[0]->text(), QStringLiteral("Введите имя новой группы и нажмите Добавить"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("Введите имя..."));
    EXPECT_EQ(box.currentGroup(), QStringLiteral("Введите имя..."));
    // Back on an existing group the line is gone, so lineEdit() may be used only while the
    // new-group row is current.
    box.setCurrentIndex(1);
    EXPECT_FALSE(box.isEditable());
}
