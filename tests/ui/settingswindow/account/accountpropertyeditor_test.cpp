/*
 * Feeds settings maps to the account property tree and checks both what the rows show and what
 * getSettings() hands back. A test builds the editor from a map, finds rows by their Russian
 * captions through the two helpers below, and compares the returned map entry by entry, each entry
 * being a value and a local flag. The cases go from defaults and untouched values to a refill, a
 * masked password and a value typed with mouse and keys inside a graphics scene.
 */
#include "support/qt_printers.h"
#include "support/texts/visible_texts.h"
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settingswindow/accountpropertyeditor.h>

#include <gtest/gtest.h>

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// The password test needs both its length, for the mask, and its text, for the value read back.
QString const kEditorPassword = QStringLiteral("pr0xy-secret");

// Every row of the tree, depth first: caption and shown value.
QList<QPair<QString, QString>> editorRows(QTreeWidget const& a_tree)
{
    QList<QPair<QString, QString>> rows;
    // The iterator takes a non-const tree, hence the cast; the loop only reads texts. Children of
    // a collapsed group are visited too, so the proxy rows are listed while the group is closed.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&a_tree)); *it; ++it)
        rows.append({ (*it)->text(0), (*it)->text(1) });
    return rows;
}

// The search goes into child items, so rows of the proxy group are found as well. The caption must
// match to the last character, including the trailing space some proxy captions end with. Returns
// null when no row has the caption, which one test below relies on.
QTreeWidgetItem* editorItem(QTreeWidget& a_tree, QString const& a_caption)
{
    QList<QTreeWidgetItem*> found = a_tree.findItems(a_caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Through the program's translation the tree reads in Russian, its proxy
// group and captions included.
TEST(AccountPropertyEditorTest, ShowsOnlyTheProgramsOwnWords)
{
    // Loaded before the editor is built, and, being declared first, destroyed after it, so the
    // translation is in place for as long as the editor lives.
    visibleTexts::ProgramTranslation const translation;
    ASSERT_TRUE(translation.loaded());
    CAccountPropertyEditor editor({});
    QStringList const texts = visibleTexts::of(&editor);
    EXPECT_TRUE(texts.contains(QStringLiteral("Прокси"))) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(visibleTexts::foreign(texts), QStringList()) << texts.join(QStringLiteral(" | ")).toStdString();
}

TEST(AccountPropertyEditorTest, EmptyMapShowsTheDefaultsInOrderWithProxyCollapsed)
{
    CAccountPropertyEditor editor({});
    // Depth first puts the five proxy rows straight after their group, so the group is the fourth
    // top-level item, index 3.
    QList<QPair<QString, QString>> const expected {
        { "Сервер", "" },
        { "Порт", "0" },
        { "Ресурс", "zyl" },
        { "Proxy", "" },
        { "Тип proxy", "настройки ZYL" },
        { "Proxy cервер", "" },
        { "Proxy порт", "0" },
        { "Пользователь proxy ", "" },
        { "Пароль proxy ", "" },
    };
    EXPECT_EQ(editorRows(editor), expected);
    EXPECT_FALSE(editor.topLevelItem(3)->isExpanded());

    AccountSettings const settings = editor.getSettings();
    EXPECT_EQ(settings.size(), 9);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The signature has no row, so with an empty map it comes back without a value and not
        // local. The entries that do have rows start out local.
        if (it.key() == NZylNetwork::protocolSignature) {
            EXPECT_FALSE(it->value.isValid());
            EXPECT_FALSE(it->local);
        } else {
            EXPECT_TRUE(it->local);
        }
    }
    EXPECT_EQ(settings.value(NZylNetwork::accountServerPort).value, QVariant(0));
    EXPECT_EQ(settings.value(NZylNetwork::accountResource).value, QVariant(QStringLiteral("zyl")));
}

TEST(AccountPropertyEditorTest, ValuesComeBackWithTheirTypeAndFlag)
{
    // The port may be given as text or as a number, and has to come back as the kind it was given.
    for (QVariant const& port : { QVariant(QStringLiteral("5190")), QVariant(443) }) {
        SCOPED_TRACE(port.typeName());
        AccountSettings given;
        // The flag is false here because rows filled from defaults are local: a lost flag would
        // show as true.
        given.insert(NZylNetwork::accountServerPort, { port, false });
        given.insert(NZylNetwork::protocolSignature, { QStringLiteral("ICQ"), true });
        given.insert(NZylNetwork::protocolCaption, { QStringLiteral("ICQ"), true });
        CAccountPropertyEditor editor(given);
        AccountSettings const back = editor.getSettings();
        // Comparing two QVariants may convert between text and number, so equal values alone would
        // not prove that the type was kept.
        EXPECT_EQ(back.value(NZylNetwork::accountServerPort).value.type(), port.type());
        EXPECT_EQ(back.value(NZylNetwork::accountServerPort).value, port);
        EXPECT_FALSE(back.value(NZylNetwork::accountServerPort).local);
        EXPECT_EQ(back.value(NZylNetwork::protocolSignature).value, QVariant(QStringLiteral("ICQ")));
        EXPECT_TRUE(back.value(NZylNetwork::protocolSignature).local);
        // The signature passes through without a row, while the caption is dropped from the
        // result.
        EXPECT_FALSE(back.contains(NZylNetwork::protocolCaption));
    }
}

TEST(AccountPropertyEditorTest, EntryTheTreeCannotShowGetsNoItemAndComesBackUnchanged)
{
    AccountSettings given;
    // A key that is present with an invalid value is not the same as a missing key. A missing
    // server gets an empty default row, as the test of the empty map shows; this one gets no row
    // at all.
    given.insert(NZylNetwork::accountServer, { QVariant(), false });
    given.insert(NZylNetwork::accountProxyType, { QVariant(QByteArray("x")), false });
    CAccountPropertyEditor editor(given);
    EXPECT_EQ(editorItem(editor, "Сервер"), nullptr);
    EXPECT_EQ(editorItem(editor, "Тип proxy"), nullptr);
    AccountSettings const back = editor.getSettings();
    EXPECT_FALSE(back.value(NZylNetwork::accountServer).value.isValid());
    EXPECT_FALSE(back.value(NZylNetwork::accountServer).local);
    EXPECT_EQ(back.value(NZylNetwork::accountProxyType).value, QVariant(QByteArray("x")));
}

TEST(AccountPropertyEditorTest, RefillingReplacesEveryItemAndCollapsesProxyAgain)
{
    CAccountPropertyEditor editor({});
    // Opened by hand first; otherwise the group would still be closed from construction and the
    // check after the refill would prove nothing.
    editor.topLevelItem(3)->setExpanded(true);
    // This edit must be gone after the refill: the new map has no resource, so the row goes back
    // to the default "zyl".
    CPropertyTree::setValue(editorItem(editor, "Ресурс"), QStringLiteral("edited"));
    AccountSettings other;
    other.insert(NZylNetwork::accountServer, { QStringLiteral("login.example"), true });
    editor.addSortedItems(other);
    // Four top-level items as before. Had the refill added to the old ones, there would be eight.
    EXPECT_EQ(editor.topLevelItemCount(), 4);
    EXPECT_FALSE(editor.topLevelItem(3)->isExpanded());
    EXPECT_EQ(editorItem(editor, "Сервер")->text(1), "login.example");
    EXPECT_EQ(editorItem(editor, "Ресурс")->text(1), "zyl");
}

TEST(AccountPropertyEditorTest, ProxyPasswordNeverShowsInClear)
{
    AccountSettings given;
    given.insert(NZylNetwork::accountProxyPass, { kEditorPassword, true });
    CAccountPropertyEditor editor(given);
    // The password row sits in the proxy group, which starts collapsed; it has to be visible
    // before an editor can open on it.
    editor.expandAll();
    editor.resize(400, 300);
    editor.show();
    QTreeWidgetItem* password = editorItem(editor, "Пароль proxy ");
    ASSERT_TRUE(password);
    // One bullet for each character: twelve characters give twelve bullets.
    EXPECT_EQ(password->text(1), QString(kEditorPassword.size(), QChar(0x2022)));
    // Making the value column current is enough to open the line edit, which then lives as a child
    // of the viewport.
    editor.setCurrentItem(password, 1);
    auto* edit = editor.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor.getSettings().value(NZylNetwork::accountProxyPass).value, QVariant(kEditorPassword));
}

TEST(AccountPropertyEditorTest, EditsInsideAGraphicsProxy)
{
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    // Not deleted here: the scene owns the proxy that addWidget() returns, and the proxy deletes
    // the widget it embeds.
    auto* editor = new CAccountPropertyEditor({});
    editor->resize(300, 250);
    QGraphicsProxyWidget* proxy = scene.addWidget(editor);
    // Moved off the origin so that a position taken without the proxy's offset would miss the row.
    proxy->setPos(40, 30);
    view.resize(420, 340);
    view.show();
    view.activateWindow();
    // The keys below are sent to the view's window, which has to be active for them to arrive at
    // the focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    QTreeWidgetItem* port = editorItem(*editor, "Порт");
    // The item's rectangle spans the row; moving right by the width of the caption column brings
    // the point onto the value.
    QPoint const inViewport = editor->visualItemRect(port).center() + QPoint(editor->columnWidth(0), 0);
    // The point passes through each coordinate system in turn: tree viewport, tree, scene, and
    // then the view's viewport, where the mouse events are sent.
    QPointF const inScene = proxy->mapToScene(editor->viewport()->mapTo(editor, inViewport));
    QPoint const at = view.mapFromScene(inScene);
    QTest::mouseMove(view.viewport(), at);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    auto* spin = editor->viewport()->findChild<QSpinBox*>();
    ASSERT_TRUE(spin);
    // Typed into the view, not into the spin box, so the digits arrive only if the box holds the
    // focus through the scene.
    QTest::keyClicks(&view, "5190");
    QTest::keyClick(&view, Qt::Key_Return);
    QCoreApplication::processEvents();

    QVariant const value = editor->getSettings().value(NZylNetwork::accountServerPort).value;
    EXPECT_EQ(value.type(), QVariant::Int);
    EXPECT_EQ(value, QVariant(5190));
}

} // namespace
