/*
 * Edits values in the property tree through the widgets its delegate opens, then reads them back.
 * The fixture shows the tree and makes its window active; openEditor brings up the editor of an
 * item, and press sends it a key and lets the event loop finish the edit. The tests then compare
 * the stored value with what column 1 shows.
 */
#include <zyl/controls/propertytree.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <limits>

namespace {

class PropertyTreeTest : public testing::Test
{
protected:
    PropertyTreeTest()
    {
        tree.show();
        tree.activateWindow();
        // Editors depend on keyboard focus, hence the active window. A fatal assertion cannot be
        // used in a constructor, so a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tree));
    }

    // The editor the delegate opened in the viewport for the item's value.
    QWidget* openEditor(QTreeWidgetItem* a_item)
    {
        // Making the item current may open the editor by itself; editItem is called only if it did
        // not, because a cell already being edited cannot be opened again. The result is null when
        // neither opens one, as for a group.
        tree.setCurrentItem(a_item, 1);
        if (!editorOpen())
            tree.editItem(a_item, 1);
        return editorOpen();
    }
    QWidget* editorOpen() const
    {
        // Only direct children count, since a spin box has a line edit of its own inside. A closed
        // editor can linger hidden until its deferred deletion, hence the check for visibility.
        auto const children = tree.viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* child : children)
            if (child->isVisible())
                return child;
        return nullptr;
    }
    // The delegate commits and closes from the event loop.
    void press(QWidget* a_editor, Qt::Key a_key)
    {
        QTest::keyClick(a_editor, a_key);
        QCoreApplication::processEvents();
    }

    CPropertyTree tree;
};

TEST_F(PropertyTreeTest, EachValueTypeEditsWithItsEditorAndKeepsItsType)
{
    struct Case
    {
        char const* what;
        QVariant value;
        // Empty for a plain value; otherwise the item is made as an enumeration and the value is
        // the index into these names.
        QStringList names;
        // Replaces the old content, which the view selects when it opens an editor, so 7 becomes
        // -5190. When empty, nothing is typed and Return has to give the value back unchanged.
        QString typed;
        QVariant expected;
        char const* editorClass;
    };
    Case const cases[] = {
        { "text", QStringLiteral("a"), {}, QStringLiteral("host"), QStringLiteral("host"), "QLineEdit" },
        { "int", 7, {}, QStringLiteral("-5190"), -5190, "QSpinBox" },
        { "enumeration", 0, { "x", "y", "z" }, {}, 0, "QComboBox" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem* item = c.names.isEmpty() ? tree.addValue(QStringLiteral("v"), c.value)
                                                  : tree.addEnumeration(QStringLiteral("v"), c.names, c.value.toInt());
        ASSERT_TRUE(item);
        QWidget* editor = openEditor(item);
        ASSERT_TRUE(editor);
        EXPECT_STREQ(editor->metaObject()->className(), c.editorClass);
        if (!c.typed.isEmpty())
            QTest::keyClicks(editor, c.typed);
        press(editor, Qt::Key_Return);
        QVariant const back = CPropertyTree::value(item);
        // The type is checked apart because comparing variants may convert between types, and a
        // number kept as text could then pass as equal.
        EXPECT_EQ(back.type(), c.expected.type());
        EXPECT_EQ(back, c.expected);
    }
}

TEST_F(PropertyTreeTest, SpinBoxCoversTheWholeIntRangeAndComboBoxShowsTheNames)
{
    auto* spin = qobject_cast<QSpinBox*>(openEditor(tree.addValue(QStringLiteral("n"), 1)));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->minimum(), std::numeric_limits<int>::min());
    EXPECT_EQ(spin->maximum(), std::numeric_limits<int>::max());
    // Closes the spin box, as editorOpen returns the first visible child and could otherwise find
    // it in place of the combo box.
    press(spin, Qt::Key_Escape);

    QTreeWidgetItem* choice = tree.addEnumeration(QStringLiteral("e"), { "x", "y", "z" }, 2);
    // The value is a zero-based index and the text its name: 2 shows "z", and index 1 chosen below
    // shows "y".
    EXPECT_EQ(choice->text(1), "z");
    auto* combo = qobject_cast<QComboBox*>(openEditor(choice));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), "z");
    combo->setCurrentIndex(1);
    press(combo, Qt::Key_Return);
    EXPECT_EQ(CPropertyTree::value(choice), QVariant(1));
    EXPECT_EQ(choice->text(1), "y");
}

TEST_F(PropertyTreeTest, CheckBoxEditsABool)
{
    QTreeWidgetItem* item = tree.addValue(QStringLiteral("b"), false);
    EXPECT_EQ(item->checkState(1), Qt::Unchecked);
    auto* check = qobject_cast<QCheckBox*>(openEditor(item));
    ASSERT_TRUE(check);
    // Ticks the editor alone; the item keeps its old value until the editor commits.
    check->setChecked(true);
    tree.setFocus(); // focus-out commits
    QCoreApplication::processEvents();
    EXPECT_EQ(CPropertyTree::value(item), QVariant(true));
    EXPECT_EQ(item->checkState(1), Qt::Checked);
}

TEST_F(PropertyTreeTest, EscapeDropsTheEdit)
{
    QTreeWidgetItem* item = tree.addValue(QStringLiteral("v"), QStringLiteral("kept"));
    QWidget* editor = openEditor(item);
    ASSERT_TRUE(editor);
    // The typed text lives in the editor until a commit, and Escape closes it without one.
    QTest::keyClicks(editor, "lost");
    press(editor, Qt::Key_Escape);
    EXPECT_EQ(CPropertyTree::value(item), QVariant(QStringLiteral("kept")));
    EXPECT_EQ(item->text(1), "kept");
}

TEST_F(PropertyTreeTest, PasswordShowsBulletsAndEditsHidden)
{
    QTreeWidgetItem* item = tree.addValue(QStringLiteral("p"), QStringLiteral("s3cr"));
    CPropertyTree::setPassword(item, true);
    // One bullet a character: four here and six after the edit below, while value() still returns
    // the text itself.
    EXPECT_EQ(item->text(1), QString(4, QChar(0x2022)));
    auto* edit = qobject_cast<QLineEdit*>(openEditor(item));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    edit->setText(QStringLiteral("longer"));
    press(edit, Qt::Key_Return);
    EXPECT_EQ(item->text(1), QString(6, QChar(0x2022)));
    EXPECT_EQ(CPropertyTree::value(item), QVariant(QStringLiteral("longer")));
}

TEST_F(PropertyTreeTest, ValueItCannotShowGivesNoItem)
{
    // Neither an invalid variant nor a byte array has an editor here. Both are refused before
    // anything is added to the tree, so callers must check the returned pointer.
    EXPECT_EQ(tree.addValue(QStringLiteral("x"), QVariant()), nullptr);
    EXPECT_EQ(tree.addValue(QStringLiteral("x"), QVariant(QByteArray("b"))), nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(PropertyTreeTest, GroupHoldsItemsAndIsNotEditable)
{
    QTreeWidgetItem* group = tree.addGroup(QStringLiteral("g"));
    tree.addValue(QStringLiteral("v"), 1, group);
    EXPECT_EQ(group->childCount(), 1);
    // A group has no value of its own, which an invalid variant tells apart from an empty or zero
    // one.
    EXPECT_FALSE(CPropertyTree::value(group).isValid());
    EXPECT_EQ(openEditor(group), nullptr);
}

} // namespace
