/*
 * Checks a colour button bound to one settings key: the colour its dialog starts at, which clicks
 * write, how stored values turn into colours, and how the icon is painted. A subclass overrides
 * chooseColor, so a click goes straight to a scripted answer without opening a window. The
 * fixture's plug-in holds the stored value and logs the writes, so a test can tell a skipped write
 * from a repeated one.
 */
#include "settingcolorbutton.h"
#include "widgettestsupport.h"

#include <QIcon>
#include <QImage>

namespace {

QString const kIncomingColorKey = "incomingColor";
QString const kColorGroup = "messageWindow";

// The dialog replaced by a scripted m_choice.
class CScriptedColorButton : public SettingColorButton
{
public:
    using SettingColorButton::SettingColorButton;

    QColor m_choice;
    // The colour the button last passed in as the dialog's start.
    QColor m_offered;

protected:
    QColor chooseColor(QColor const& a_initial) override
    {
        m_offered = a_initial;
        return m_choice;
    }
};

using ColorButtonTest = SettingWidgetTest;

TEST_F(ColorButtonTest, TheDialogStartsAtTheSettingAndOnlyAChosenNewColourIsWritten)
{
    m_settings->setSetting(kIncomingColorKey, QColor(Qt::red), kColorGroup);
    // Drops the write made by the setup, so that only writes caused by clicks count below.
    m_settings->m_writes.clear();
    CScriptedColorButton button(m_settings, kIncomingColorKey, kColorGroup);

    // m_choice is still a default, invalid QColor here, which plays the cancelled dialog.
    button.click(); // cancelled
    EXPECT_EQ(button.m_offered, QColor(Qt::red));
    button.m_choice = QColor(Qt::red);
    button.click();
    EXPECT_TRUE(m_settings->m_writes.isEmpty());

    button.m_choice = QColor(Qt::blue);
    button.click();
    EXPECT_EQ(m_settings->setting(kIncomingColorKey, kColorGroup), QVariant(QColor(Qt::blue)));
}

TEST_F(ColorButtonTest, ColourTextsConvertAndOtherValuesReadInvalid)
{
    CScriptedColorButton button(m_settings, kIncomingColorKey, kColorGroup);
    m_settings->setSetting(kIncomingColorKey, "#00ff00", kColorGroup);
    EXPECT_EQ(button.settingValue(), QColor(Qt::green));
    m_settings->setSetting(kIncomingColorKey, 12, kColorGroup);
    EXPECT_FALSE(button.settingValue().isValid());
}

TEST_F(ColorButtonTest, DrawsTheColourAsAFadingSpotOnlyWhenAsked)
{
    m_settings->setSetting(kIncomingColorKey, QColor(Qt::red), kColorGroup);
    CScriptedColorButton button(m_settings, kIncomingColorKey, kColorGroup);
    EXPECT_TRUE(button.icon().isNull());

    button.m_showColorIcon = true;
    button.onSettingUpdated();

    ASSERT_FALSE(button.icon().isNull());
    QImage const spot = button.icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(spot.size(), QSize(16, 16));
    // Pixel (8, 8) lies next to the middle of the 16 by 16 image; limits instead of exact values
    // leave room for the fading.
    QColor const centre = spot.pixelColor(8, 8);
    EXPECT_GT(centre.alpha(), 200);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 30);
    EXPECT_EQ(spot.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(spot.pixelColor(15, 15).alpha(), 0);
}

} // namespace
