/*
 * Checks an editor that turns key presses into a shortcut text and stores it at once. Presses are
 * sent as events to the widget, and the tests then compare its text with the value in the
 * settings. What a press yields depends on the presses before it: modifiers that are new to the
 * editor are shown alone first, and the key joins them on the next press.
 */
#include "settingshortcut.h"
#include "widgettestsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace {

QString const kSendKeyKey = "sendKey";
QString const kShortcutGroup = "messageWindow";

// One press as the platform delivers it (QTest would add the modifier keys' own presses).
void press(QWidget& a_widget, int a_key, Qt::KeyboardModifiers a_modifiers = Qt::NoModifier)
{
    // sendEvent delivers synchronously, so the text and the stored value can be checked as soon as
    // press returns.
    QKeyEvent event(QEvent::KeyPress, a_key, a_modifiers);
    QApplication::sendEvent(&a_widget, &event);
}

class ShortcutTest : public SettingWidgetTest
{
protected:
    void SetUp() override { m_editor.init(m_settings, kSendKeyKey, kShortcutGroup, false); }

    QVariant stored() const { return m_settings->setting(kSendKeyKey, kShortcutGroup); }

    SettingShortcut m_editor;
};

TEST_F(ShortcutTest, CtrlAloneThenReturnWithCtrlHeld)
{
    // Whether or not the press of Ctrl itself carries the Ctrl modifier.
    for (Qt::KeyboardModifiers const carried :
        { Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::NoModifier) }) {
        SCOPED_TRACE(int(carried));
        SettingShortcut editor;
        editor.init(m_settings, kSendKeyKey, kShortcutGroup, false);
        // The first pass leaves "Ctrl+Return" stored under the same key, so each pass starts by
        // emptying it, then forgets that write.
        m_settings->setSetting(kSendKeyKey, QVariant(), kShortcutGroup);
        m_settings->m_writes.clear();

        press(editor, Qt::Key_Control, carried);
        EXPECT_EQ(editor.text(), QString("Ctrl+"));
        EXPECT_EQ(stored(), QVariant("Ctrl+"));

        press(editor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(editor.text(), QString("Ctrl+Return"));
        EXPECT_EQ(stored(), QVariant("Ctrl+Return"));
        EXPECT_EQ(m_settings->m_writes.size(), 2); // every press is written at once
    }
}

TEST_F(ShortcutTest, AKeyWithModifiersNotSeenBeforeFirstShowsThemAlone)
{
    press(m_editor, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(stored(), QVariant("Alt+"));
    // The very same press again: Alt is known by now, so "Alt+" becomes "Alt+S".
    press(m_editor, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(stored(), QVariant("Alt+S"));

    press(m_editor, Qt::Key_F5);
    EXPECT_EQ(stored(), QVariant("F5"));
}

TEST_F(ShortcutTest, ShowsTheStoredSequenceAndCannotBeTypedInto)
{
    m_settings->setSetting(kSendKeyKey, "Alt+S", kShortcutGroup);
    EXPECT_EQ(m_editor.text(), QString("Alt+S"));

    // Each click replaces the whole sequence instead of adding to the text: "Alt+S" gives way to
    // "X", then to "Y".
    QTest::keyClicks(&m_editor, "xy");
    EXPECT_EQ(m_editor.text(), QString("Y"));
    EXPECT_EQ(stored(), QVariant("Y"));
}

} // namespace
