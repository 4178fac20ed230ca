/*
 * Drives the settings window through its plug-in and checks the pages as pictures. The tests build
 * a SettingsWindowWorld of their own, open a page with start, wait until the window is exposed and
 * then grab it to an image. The image is saved for a look, while the assertions cover what a
 * machine can judge: a non-null grab, the window's size, the masking of the password and the
 * absence of layout faults.
 */
#include "fakes/settings_world.h"
#include "settinglineedit.h"
#include "settingswidget.h"
#include "support/layout_checks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>

// What the user sees: kept beside the test for a look.
TEST(SettingsWindowPictures, TheConnectionPageMasksTheProxyPassword)
{
    SettingsWindowWorld world;
    world.plugin->start(ConnectionSettingsTab, true);
    CSettingsWidget* const window = world.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    world.control<QAbstractButton>(ConnectionSettingsTab, "m_useProxy")->click();
    world.control<QAbstractButton>(ConnectionSettingsTab, "m_auth")->click();
    auto* const password = world.control<SettingLineEdit>(ConnectionSettingsTab, "m_passw");
    QTest::keyClicks(password, QStringLiteral("WWWWWWWW"));
    // Proves that the keystrokes arrived. Were the field still empty, the comparison of pictures
    // further down would say nothing about masking.
    ASSERT_EQ(QStringLiteral("WWWWWWWW"), password->text());

    QImage const picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    picture.save(QStringLiteral("settings_connection.png"));
    // A grab is measured in device pixels, so the size is divided by the ratio: at a ratio of 2, a
    // grab of 1280 by 840 counts as 640 by 420.
    EXPECT_EQ(QSize(640, 420), picture.size() / picture.devicePixelRatio());

    // Masked, the field looks the same whatever characters it holds.
    QImage const field = password->grab().toImage();
    field.save(QStringLiteral("settings_password.png"));
    EXPECT_EQ(QString(8, QChar(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter))),
        password->displayText());
    // Again eight characters, since the mask is as long as the text. Swapping wide letters for
    // narrow ones would change the picture if the letters themselves were drawn.
    password->setText(QStringLiteral("iiiiiiii"));
    EXPECT_EQ(field, password->grab().toImage());
}

TEST(SettingsWindowPictures, TheSoundPageWithThePlugInsWidgets)
{
    SettingsWindowWorld world;
    world.plugin->start(SoundSettingsTab, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window()));
    QImage const picture = world.window()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    picture.save(QStringLiteral("settings_sound.png"));
}

TEST(SettingsWindowPictures, TheAccountsPageWithTwoAccounts)
{
    SettingsWindowWorld world;
    world.kernel.makeAccount(QStringLiteral("100001"));
    world.kernel.makeAccount(QStringLiteral("100002"));
    world.plugin->start(AccountsSettingsTab, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window()));
    QImage const picture = world.window()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    picture.save(QStringLiteral("settings_accounts.png"));
}

// Every page with the real fonts: no text is cut and nothing lies over
// another widget; the pictures stay in pictures/ for a look.
TEST(SettingsWindowPictures, EveryPageShowsItsTextsWhole)
{
    SettingsWindowWorld world;
    world.kernel.makeAccount(QStringLiteral("100001"));
    // The page number serves both as the tab to open and as the expected index in the stack, so
    // the enum and the stacked pages must keep the same order.
    for (int page = CommonSettingsTab; page <= HotkeysSettingsTab; ++page) {
        SCOPED_TRACE(page);
        world.plugin->start(SettingTabs(page), true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(world.window()));
        ASSERT_EQ(world.stack()->currentIndex(), page);
        // Lets pending layout and paint events run before the widgets are measured.
        QCoreApplication::processEvents();
        EXPECT_TRUE(savePicture(world.window(), QStringLiteral("settings-page-%1").arg(page)));
        QStringList const faults = layoutFaults(world.window());
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}
