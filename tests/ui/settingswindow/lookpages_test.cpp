/*
 * Checks the message-window, notification and history pages by working their controls and
 * comparing what is shown with what the settings store. The fixture opens the window at the first
 * control a test asks for, so a setting written before that call is a starting value, and one
 * written after it tests how an open page follows a change. The history page is built directly,
 * without the window.
 */
#include "fakes/settings_world.h"
#include "historypage.h"
#include "settinglist.h"
#include "settingshslider.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include <zyl/plugins/isecretplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace NSettings;

class LookPagesTest : public testing::Test
{
protected:
    // Opens the window on a_page at the first call only. Later calls search the pages already
    // built, so a test can fetch several controls without resetting any.
    template <class T> T* control(SettingTabs a_page, char const* a_name)
    {
        if (!world.window())
            world.plugin->start(a_page, true);
        return world.control<T>(a_page, a_name);
    }
    // Reads through setting(), whereas the program-wide values are read in the tests through
    // sharedSetting().
    QVariant own(QString const& a_key, QString const& a_group) const
    {
        return world.settings()->setting(a_key, a_group);
    }

    SettingsWindowWorld world;
};

// Texts in row order, so a comparison checks the order as well as the content; a list without rows
// gives an empty result.
QStringList itemsOf(QListWidget* a_list)
{
    QStringList items;
    for (int row = 0; row < a_list->count(); ++row)
        items << a_list->item(row)->text();
    return items;
}

} // namespace

TEST_F(LookPagesTest, TheVariantListFollowsTheChosenTheme)
{
    auto* const themes = control<SettingList>(MessageWindowSettingsTab, "m_messageWindowThemeListWidget");
    auto* const variants = control<SettingList>(MessageWindowSettingsTab, "m_messageWindowThemeVariantListWidget");
    EXPECT_FALSE(variants->isVisibleTo(world.window()));

    // "ZYL" is the stored theme: choosing it again changes nothing.
    themes->setCurrentRow(1);
    // Row 1 is "Plain" and row 0 "ZYL". The detour through row 1 makes the return to row 0 a real
    // change of the current row, and only then are the variants expected to appear.
    themes->setCurrentRow(0);
    EXPECT_TRUE(variants->isVisibleTo(world.window()));
    EXPECT_EQ((QStringList { "Blue.css", "Green.css" }), itemsOf(variants));
    variants->setCurrentRow(1);
    EXPECT_EQ(QVariant(QStringLiteral("Green.css")),
        world.settings()->sharedSetting(NMessageWindow::themeVariant, NMessageWindow::groupName));

    // "Plain" has no variants, so the list hides again and the stored "Green.css" gives way to an
    // empty string.
    themes->setCurrentRow(1);
    EXPECT_FALSE(variants->isVisibleTo(world.window()));
    EXPECT_EQ(
        QVariant(QString()), world.settings()->sharedSetting(NMessageWindow::themeVariant, NMessageWindow::groupName));
}

TEST_F(LookPagesTest, TheFontButtonShowsFamilyAndSizeOfOldAndNewDescriptions)
{
    // Stored before the window exists, so the button has to read it while its page is built. Of
    // the whole description only the first two fields, "Arial" and "12", make up its text.
    world.settings()->setSetting(NText::familyFont, QStringLiteral("Arial,12,-1,5,50,0,0,0,0,0"), NText::groupName);
    auto* const button = control<QPushButton>(MessageWindowSettingsTab, "m_fontButton");
    EXPECT_EQ(QStringLiteral("Arial,12"), button->text());

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(15);
    // The click below is held by the modal font dialog, so the answer is queued beforehand and
    // runs inside the dialog's own event loop. Queued after the click, it would come too late to
    // close the dialog.
    QTimer::singleShot(0, [chosen] {
        if (auto* const dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
            dialog->setCurrentFont(chosen);
            dialog->accept();
        }
    });
    button->click();
    EXPECT_EQ(QFont(QStringLiteral("DejaVu Sans")).family() + QStringLiteral(",15"), button->text());
    // The stored value is a full font description, so it is parsed back into a QFont to get at the
    // size.
    EXPECT_EQ(15, [&] {
        QFont stored;
        stored.fromString(own(NText::familyFont, NText::groupName).toString());
        return stored.pointSize();
    }());
}

TEST_F(LookPagesTest, TheSmilePreviewShowsTheChosenSet)
{
    auto* const sets = control<SettingList>(MessageWindowSettingsTab, "m_smileSetsListWidget");
    auto* const preview = control<QListWidget>(MessageWindowSettingsTab, "m_smileIconSetListWidget");
    EXPECT_FALSE(preview->isVisibleTo(world.window()));
    // The set is added by hand; "three" is the one name for which the fake GUI core returns a
    // smile set, and its three smiles give the count of 3 below.
    sets->addItem(QStringLiteral("three"));
    sets->setCurrentRow(sets->count() - 1);
    EXPECT_EQ(QVariant(QStringLiteral("three")), own(NMessageWindow::smileSet, NMessageWindow::groupName));
    EXPECT_TRUE(preview->isVisibleTo(world.window()));
    EXPECT_EQ(3, preview->count());

    // Stops the test if row 0 is not the entry for no smiles, as the next selection relies on that
    // position.
    ASSERT_EQ(QStringLiteral("Без смайлов"), sets->item(0)->text());
    sets->setCurrentRow(0);
    EXPECT_FALSE(preview->isVisibleTo(world.window()));
}

TEST_F(LookPagesTest, OnlyANewGradientColourRepaintsThePreview)
{
    auto* const strip = control<QLabel>(NotificationSettingsTab, "m_colorLabel");
    // Takes a fresh copy of the label's pixmap at each call; its top left pixel stands for the
    // gradient's start.
    auto const startColour = [strip] { return strip->pixmap(Qt::ReturnByValue).toImage().pixelColor(0, 0); };
    EXPECT_EQ(QColor(100, 100, 100), startColour());
    // A setting of the same group that is not a gradient colour must leave the corner pixel at
    // 100, 100, 100.
    world.settings()->setSetting(NNotification::textColor, QColor(Qt::red), NNotification::groupName);
    EXPECT_EQ(QColor(100, 100, 100), startColour());
    world.settings()->setSetting(NNotification::gradientStart, QColor(Qt::blue), NNotification::groupName);
    // Bounds instead of pure blue, because the corner pixel may already be blended a little
    // towards the gradient's other end.
    EXPECT_LT(startColour().red(), 8);
    EXPECT_GT(startColour().blue(), 240);
}

TEST_F(LookPagesTest, AWidthOutsideTheRangeLeavesTheSlider)
{
    auto* const width = control<SettingsHSlider>(NotificationSettingsTab, "m_width");
    EXPECT_EQ(300, width->value());
    EXPECT_EQ(3, width->singleStep());
    // The value 600 goes straight into the settings, past the slider, which has to stay at 300
    // instead of jumping to the end of its range.
    world.settings()->setSetting(NNotification::width, 600, NNotification::groupName);
    EXPECT_EQ(300, width->value());
}

TEST_F(LookPagesTest, TheTestPopUpGoesToTheGuiCoreAsAnEmptyMessage)
{
    auto* const check = control<QPushButton>(NotificationSettingsTab, "m_checkNotify");
    auto* const showNew = control<QCheckBox>(NotificationSettingsTab, "m_showNewMessage");
    // Switches the new-message notification off first, which shows that the test pop-up does not
    // depend on it.
    showNew->click();
    EXPECT_EQ(QVariant(false), own(NNotification::newMessageNotification, NNotification::groupName));
    check->click();
    ASSERT_EQ(1, world.gui->popups.size());
    // The recorded message is a null pointer: the fake appends whatever it is handed, so the size
    // counts the request even without a message.
    EXPECT_FALSE(world.gui->popups.first());
}

TEST(HistoryPage, ShowsTheDefaultsAndPutsThemBackWithTheSecret)
{
    SettingsWindowWorld world;
    Ptr<ISecretPlugin> const secrets = world.kernel.plugins().secret();
    ASSERT_TRUE(secrets);
    // The secret has to be there before the page is built, since the password field is expected to
    // show "old" at once.
    secrets->setSecret(world.kernel.zylAccount, NZylServer::serverPassword, QStringLiteral("old"));
    // Declared after the world, so it is destroyed before the settings it uses.
    CHistoryPage page(world.settings(), nullptr);
    // The checks below go by position, so they depend on the order in which the page holds its
    // boxes and fields.
    QList<QCheckBox*> const boxes = page.findChildren<QCheckBox*>();
    ASSERT_EQ(2, boxes.size());
    EXPECT_EQ(QStringLiteral("Хранить историю на сервере ZYL"), boxes[0]->text());
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[1]->isEnabled());
    QList<QLineEdit*> const fields = page.findChildren<QLineEdit*>();
    ASSERT_EQ(2, fields.size());
    EXPECT_EQ(QStringLiteral("Введите имя..."), fields[0]->text());
    EXPECT_FALSE(fields[0]->isEnabled());
    EXPECT_EQ(QLineEdit::Password, fields[1]->echoMode());
    EXPECT_EQ(QStringLiteral("old"), fields[1]->text());

    // Moves history and login away from their defaults, so that the reset has something to undo.
    boxes[0]->click();
    world.settings()->setSetting(NZylServer::serverLogin, QStringLiteral("ann"), NZylServer::groupName);
    auto* const link = page.findChild<QLabel*>(QStringLiteral("m_historyDefaultPropertiesLabel"));
    ASSERT_TRUE(link);
    // Stands in for a click on the link. An unknown target must change nothing, so history stays
    // off until "setToDefault" arrives.
    QMetaObject::invokeMethod(link, "linkActivated", Q_ARG(QString, QStringLiteral("elsewhere")));
    EXPECT_EQ(QVariant(false), world.settings()->setting(NZylServer::serverHistory, NZylServer::groupName));
    QMetaObject::invokeMethod(link, "linkActivated", Q_ARG(QString, QStringLiteral("setToDefault")));
    EXPECT_EQ(QVariant(true), world.settings()->setting(NZylServer::serverHistory, NZylServer::groupName));
    EXPECT_EQ(QVariant(QString()), world.settings()->setting(NZylServer::serverLogin, NZylServer::groupName));
    // The reset covers the secret store as well as the settings, and the field that showed "old"
    // is emptied with it.
    EXPECT_TRUE(secrets->getSecret(world.kernel.zylAccount, NZylServer::serverPassword).isEmpty());
    EXPECT_TRUE(fields[1]->text().isEmpty());
}
