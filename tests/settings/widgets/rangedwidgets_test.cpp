/*
 * Runs the same cases on a slider and a spin box, each bound to an integer setting with a lower
 * and an upper limit. They cover the step derived from the range, stored values outside it, a key
 * press and limits changed later. The fixture is a template, so inherited members have to be
 * reached through this.
 */
#include "settingshslider.h"
#include "settingspinbox.h"
#include "widgettestsupport.h"

#include <QTest>

#include <climits>

namespace {

QString const kVolumeKey = "volume";
QString const kSoundGroup = "sound";

// Sliders and spin boxes share their range handling; every case runs on both.
template <class Widget> class RangedWidgetTest : public SettingWidgetTest
{
};

using RangedKinds = testing::Types<SettingsHSlider, SettingSpinBox>;
TYPED_TEST_SUITE(RangedWidgetTest, RangedKinds);

TYPED_TEST(RangedWidgetTest, StepsByAHundredthOfTheRange)
{
    struct Case
    {
        int minimum;
        int maximum;
        int step;
    };
    // The step is the range divided by 100 without remainder, but at least 1: 350 / 100 gives 3,
    // while 99 / 100 and an empty range give 0 and are raised to 1. In the last case the
    // difference, 4294967295, does not fit in an int.
    Case const cases[] = {
        { 0, 100, 1 },
        { 0, 65535, 655 },
        { 150, 500, 3 },
        { 5, 5, 1 },
        { 0, 99, 1 },
        { INT_MIN, INT_MAX, 42949672 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        TypeParam widget(this->m_settings, kVolumeKey, kSoundGroup, c.minimum, c.maximum);
        EXPECT_EQ(widget.minimum(), c.minimum);
        EXPECT_EQ(widget.maximum(), c.maximum);
        EXPECT_EQ(widget.singleStep(), c.step);
    }
}

TYPED_TEST(RangedWidgetTest, AValueOutsideTheRangeIsNeitherShownNorWritten)
{
    this->m_settings->setSetting(kVolumeKey, 4, kSoundGroup);
    TypeParam widget(this->m_settings, kVolumeKey, kSoundGroup, 1, 10);
    ASSERT_EQ(widget.value(), 4);
    this->m_settings->m_writes.clear();

    // Passing 15 straight to the widget would clamp it to 10 and report a change, which could then
    // overwrite the stored value.
    this->m_settings->replaceStored(kVolumeKey, 15, kSoundGroup);

    EXPECT_EQ(widget.value(), 4);
    EXPECT_TRUE(this->m_settings->m_writes.isEmpty());
    EXPECT_EQ(this->m_settings->setting(kVolumeKey, kSoundGroup), QVariant(15));
}

TYPED_TEST(RangedWidgetTest, BindingToAnOutOfRangeValueWritesNothing)
{
    this->m_settings->setSetting(kVolumeKey, 15, kSoundGroup);
    this->m_settings->m_writes.clear();
    // The same rule during construction: setting up the limits must not store a clamped value
    // either.
    TypeParam widget(this->m_settings, kVolumeKey, kSoundGroup, 1, 10);
    EXPECT_TRUE(this->m_settings->m_writes.isEmpty());
    EXPECT_EQ(this->m_settings->setting(kVolumeKey, kSoundGroup), QVariant(15));
}

TYPED_TEST(RangedWidgetTest, AStepUpWritesTheNewValue)
{
    this->m_settings->setSetting(kVolumeKey, 200, kSoundGroup);
    TypeParam widget(this->m_settings, kVolumeKey, kSoundGroup, 150, 500);
    widget.setFocus();

    // The step is (500 - 150) / 100 = 3, which takes 200 to 203.
    QTest::keyClick(&widget, Qt::Key_Up);

    EXPECT_EQ(widget.value(), 203);
    EXPECT_EQ(this->m_settings->setting(kVolumeKey, kSoundGroup), QVariant(203));
}

TYPED_TEST(RangedWidgetTest, LimitsSetLaterCorrectTheStep)
{
    TypeParam widget(this->m_settings, kVolumeKey, kSoundGroup, 0, 100);
    // Each limit call works out the step anew: 0 to 1000 gives 10, then 500 to 1000 gives 5.
    widget.setUpLimit(1000);
    EXPECT_EQ(widget.singleStep(), 10);
    widget.setDownLimit(500);
    EXPECT_EQ(widget.singleStep(), 5);
}

} // namespace
