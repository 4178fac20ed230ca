/*
 * Exercises the check box, push button, radio button, combo box, line edit and list widgets, with
 * each one bound to a key and group of a settings object. A typical case seeds a value with
 * setSetting, builds the widget, then compares what it shows with what the store holds after an
 * edit. The seed is logged like any other write, so m_writes is cleared after it whenever the test
 * goes on to count the widget's own writes. In the other direction, replaceStored changes the
 * store without a log entry and announces it, and the widget has to follow.
 */
#include "settingcheckbox.h"
#include "settingcombobox.h"
#include "settinglineedit.h"
#include "settinglist.h"
#include "settingpushbutton.h"
#include "settingradiobutton.h"
#include "widgettestsupport.h"

#include <QTest>
#include <QWidget>

namespace {

QString const kShowOfflineKey = "showOffline";
QString const kContactListGroup = "contactList";

using CheckBoxTest = SettingWidgetTest;

TEST_F(CheckBoxTest, BindingShowsTheSettingAndWritesNothing)
{
    m_settings->setSetting(kShowOfflineKey, true, kContactListGroup);
    m_settings->m_writes.clear();

    SettingCheckBox box(m_settings, kShowOfflineKey, kContactListGroup, false);
    // With true stored, the plain and the inverted box must show opposite states, so a widget that
    // ignored the flag would fail one of the two checks.
    SettingCheckBox inverted(m_settings, kShowOfflineKey, kContactListGroup, true);

    EXPECT_TRUE(box.isChecked());
    EXPECT_FALSE(inverted.isChecked());
    EXPECT_TRUE(m_settings->m_writes.isEmpty());
}

TEST_F(CheckBoxTest, InvertedBoxWritesTheNegationAndTwinsFollow)
{
    m_settings->setSetting(kShowOfflineKey, true, kContactListGroup);
    m_settings->m_writes.clear();
    SettingCheckBox inverted(m_settings, kShowOfflineKey, kContactListGroup, true);
    SettingCheckBox plain(m_settings, kShowOfflineKey, kContactListGroup, false);

    // Stored true shows the inverted box unchecked. The click checks it, and the negation of
    // checked, false, is what must be written.
    inverted.click();

    // Exactly one write: the plain box also changes state when the update arrives, and that must
    // not be written back as a second edit.
    ASSERT_EQ(m_settings->m_writes.size(), 1);
    EXPECT_EQ(m_settings->m_writes[0].value, QVariant(false));
    EXPECT_FALSE(plain.isChecked());
    EXPECT_TRUE(inverted.isChecked());
}

TEST_F(CheckBoxTest, SharedBoxUsesTheProgramWideLayer)
{
    m_settings->setSharedSetting(kShowOfflineKey, true, kContactListGroup);
    // The trailing true selects the shared store instead of the account's own.
    SettingCheckBox box(m_settings, kShowOfflineKey, kContactListGroup, false, nullptr, true);
    EXPECT_TRUE(box.isChecked());

    box.click();
    EXPECT_EQ(m_settings->sharedSetting(kShowOfflineKey, kContactListGroup), QVariant(false));
    // A missing entry reads as an invalid QVariant, so a write that landed in the account store by
    // mistake would show up here.
    EXPECT_FALSE(m_settings->setting(kShowOfflineKey, kContactListGroup).isValid());
}

TEST_F(CheckBoxTest, BindingTwiceFailsTheAssertion)
{
    SettingCheckBox box;
    box.init(m_settings, kShowOfflineKey, kContactListGroup);
    // The box is already bound, so the second init has to trip its assertion. The helper returns
    // the failure as text, which is searched for the quoted condition; renaming m_settingControl
    // would therefore break this test.
    std::string const failure
        = failedAssertion([&] { box.init(m_settings, kShowOfflineKey, kContactListGroup, true); });
    EXPECT_NE(failure.find("\"!m_settingControl\""), std::string::npos) << failure;
}

using PushButtonTest = SettingWidgetTest;

TEST_F(PushButtonTest, IsCheckableAndWritesItsInvertedState)
{
    CSettingPushButton button(m_settings, kShowOfflineKey, kContactListGroup, true);
    EXPECT_TRUE(button.isCheckable());
    EXPECT_TRUE(button.isChecked()); // unset reads false, shown negated

    // The click takes the button from checked to unchecked, and the inverted value of unchecked is
    // true.
    button.click();
    EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), QVariant(true));
}

using RadioButtonTest = SettingWidgetTest;

TEST_F(RadioButtonTest, ButtonsOnOneKeyEditOneInteger)
{
    m_settings->setSetting(kShowOfflineKey, 2, kContactListGroup);
    m_settings->m_writes.clear();
    // Both buttons are children of this page, which deletes them. As siblings they are also
    // mutually exclusive in Qt, so clicking one unchecks the other.
    QWidget page;
    auto* const one = new SettingRadioButton(m_settings, kShowOfflineKey, kContactListGroup, 1, &page);
    auto* const two = new SettingRadioButton(m_settings, kShowOfflineKey, kContactListGroup, 2, &page);
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());

    one->click();
    ASSERT_EQ(m_settings->m_writes.size(), 1); // the button unchecked on the way m_writes nothing
    EXPECT_EQ(m_settings->m_writes[0].value, QVariant(1));
    EXPECT_FALSE(two->isChecked());

    // The same switch made from the store's side: both buttons have to follow the new integer, not
    // just the one that matches it.
    m_settings->setSetting(kShowOfflineKey, 2, kContactListGroup);
    EXPECT_TRUE(two->isChecked());
    EXPECT_FALSE(one->isChecked());
}

TEST_F(RadioButtonTest, ASecondInitIsIgnored)
{
    m_settings->setSetting(kShowOfflineKey, 1, kContactListGroup);
    SettingRadioButton button(m_settings, kShowOfflineKey, kContactListGroup, 1);
    // Had this call taken effect, the button would stand for 5 under another key and would no
    // longer react to the changes below.
    button.init(m_settings, "otherKey", kContactListGroup, 5);

    // The detour through 3 is needed because writing 1 over a stored 1 changes nothing and sends
    // no signal. The button has to go off at 3 and come back at 1.
    m_settings->setSetting(kShowOfflineKey, 3, kContactListGroup);
    m_settings->setSetting(kShowOfflineKey, 1, kContactListGroup);
    EXPECT_TRUE(button.isChecked());
}

using ComboBoxTest = SettingWidgetTest;

TEST_F(ComboBoxTest, AppendsItemsAndEditsTheIndex)
{
    m_settings->setSetting(kShowOfflineKey, 2, kContactListGroup);
    SettingComboBox combo;
    combo.addItem("first");
    // The new items go behind the one already there, giving first, second, third, so the stored 2
    // selects "third".
    combo.init(m_settings, kShowOfflineKey, kContactListGroup, { "second", "third" });

    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 2);
    // A change of index made by code counts as an edit here, and the index is stored, not the item
    // text.
    combo.setCurrentIndex(0);
    EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), QVariant(0));
}

TEST_F(ComboBoxTest, AnIndexNamingNoItemIsNeitherShownNorOverwritten)
{
    m_settings->setSetting(kShowOfflineKey, 1, kContactListGroup);
    SettingComboBox combo(m_settings, kShowOfflineKey, kContactListGroup, { "a", "b" });
    m_settings->m_writes.clear();

    // Only indexes 0 and 1 exist. The combo box has to stay at 1 without writing that 1 over the
    // stored 7.
    m_settings->replaceStored(kShowOfflineKey, 7, kContactListGroup);

    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_TRUE(m_settings->m_writes.isEmpty());
    EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), QVariant(7));
}

using LineEditTest = SettingWidgetTest;

TEST_F(LineEditTest, TypingWritesAndClearingFollowsTheEmptyRule)
{
    struct Case
    {
        // Decides what clearing the field does: with false the store keeps the last text, "ab";
        // with true it receives an empty string.
        bool emptyAllowed;
        QVariant afterClearing;
    };
    for (Case const& c : { Case { false, QVariant("ab") }, Case { true, QVariant(QString("")) } }) {
        SCOPED_TRACE(c.emptyAllowed);
        // Writing a null value removes the entry, so the second round starts unset and not with
        // what the first one left behind.
        m_settings->setSetting(kShowOfflineKey, QVariant(), kContactListGroup);
        SettingLineEdit edit(m_settings, kShowOfflineKey, kContactListGroup, c.emptyAllowed);

        QTest::keyClicks(&edit, "ab");
        EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), QVariant("ab"));

        // Selecting everything empties the field with one keystroke; deleting letter by letter
        // would pass through "a" on the way.
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        EXPECT_EQ(edit.text(), QString());
        EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), c.afterClearing);
    }
}

TEST_F(LineEditTest, ProgramChangesAreShownNotWritten)
{
    SettingLineEdit edit(m_settings, kShowOfflineKey, kContactListGroup, false);
    m_settings->replaceStored(kShowOfflineKey, "loaded", kContactListGroup);
    m_settings->m_writes.clear();

    EXPECT_EQ(edit.text(), QString("loaded"));
    // QLineEdit reports setText as a text change but not as a user edit. Only typing may be
    // written, unlike the combo box, where setting the index by code is stored.
    edit.setText("by program");
    EXPECT_TRUE(m_settings->m_writes.isEmpty());
}

using ListTest = SettingWidgetTest;

TEST_F(ListTest, ShowsTheMatchingItemAndWritesTheUsersChoice)
{
    m_settings->setSetting(kShowOfflineKey, "beta", kContactListGroup);
    SettingList list(m_settings, kShowOfflineKey, kContactListGroup, { "alpha", "beta" });
    ASSERT_NE(list.currentItem(), nullptr);
    EXPECT_EQ(list.currentItem()->text(), QString("beta"));

    // The list stores the text of the current item, so row 0 is written as "alpha".
    list.setCurrentRow(0);
    EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), QVariant("alpha"));
}

TEST_F(ListTest, AValueMatchingNoItemClearsTheCurrentItemAndKeepsTheSetting)
{
    SettingList list(m_settings, kShowOfflineKey, kContactListGroup, { "alpha", "beta" });
    list.setCurrentRow(1);
    m_settings->m_writes.clear();

    // No item is called "gamma". Unlike the combo box, which keeps its old index, the list drops
    // its current item, and doing so must not be written as a choice.
    m_settings->replaceStored(kShowOfflineKey, "gamma", kContactListGroup);

    EXPECT_EQ(list.currentItem(), nullptr);
    EXPECT_TRUE(m_settings->m_writes.isEmpty());
    EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), QVariant("gamma"));
}

TEST_F(ListTest, BindingAgainReplacesItemsAndBindingWithoutWriting)
{
    m_settings->setSetting(kShowOfflineKey, "alpha", kContactListGroup);
    m_settings->setSetting("other", "delta", kContactListGroup);
    SettingList list(m_settings, kShowOfflineKey, kContactListGroup, { "alpha", "beta" });
    m_settings->m_writes.clear();

    // A second init is a supported rebind here, while the check box asserts and the radio button
    // ignores it. Both the items and the key are replaced: a count of 2 rather than 4 shows that
    // nothing was appended.
    list.init(m_settings, "other", kContactListGroup, { "gamma", "delta" });

    EXPECT_TRUE(m_settings->m_writes.isEmpty());
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentItem()->text(), QString("delta"));
    list.setCurrentRow(0);
    ASSERT_EQ(m_settings->m_writes.size(), 1); // one connection, the new key only
    EXPECT_EQ(m_settings->m_writes[0].key, QString("other"));
    // The earlier key must keep its value after the rebind, although row 0 has just been chosen.
    EXPECT_EQ(m_settings->setting(kShowOfflineKey, kContactListGroup), QVariant("alpha"));
}

using StoreReloadTest = SettingWidgetTest;

TEST_F(StoreReloadTest, AWholeStoreReloadRefreshesEveryBoundWidget)
{
    SettingCheckBox box(m_settings, "box", kContactListGroup, false);
    SettingComboBox combo(m_settings, "combo", kContactListGroup, { "a", "b", "c" });
    SettingLineEdit edit(m_settings, "edit", kContactListGroup, false);

    // replaceStored announces an empty key and group, not the key it changed. Each widget has to
    // take that as a call to read its own key again; comparing the names with its own would make
    // it miss the change.
    m_settings->replaceStored("box", true, kContactListGroup);
    m_settings->replaceStored("combo", 2, kContactListGroup);
    m_settings->replaceStored("edit", "reloaded", kContactListGroup);

    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(edit.text(), QString("reloaded"));
}

} // namespace
