/*
 * Checks the object that ties a widget to one key and group of the settings. In one direction, the
 * plug-in's updateSetting signal must reach the owner's onSettingUpdated slot only when it
 * concerns that key; in the other, setSettingValue must write only real changes, to the shared or
 * the own layer. The last tests cover construction with an unsuitable owner or without a plug-in,
 * both of which must end in an assertion.
 */
#include "settingcontrol.h"
#include "widgettestsupport.h"

#include <QSignalSpy>

namespace {

// Stands in for a bound widget.
class CRecordingOwner : public QObject
{
    Q_OBJECT

public:
    // Goes up once per slot call, so a test sees both missing and surplus notifications.
    int m_updates = 0;

public slots:
    void onSettingUpdated() { ++m_updates; }
};

using SettingControlTest = SettingWidgetTest;

TEST_F(SettingControlTest, FollowsItsOwnKeyAndWholeStoreReloadsOnly)
{
    CRecordingOwner owner;
    new CSettingControl(m_settings, "sound", "notify", &owner, false);

    emit m_settings->updateSetting("sound", "notify");
    EXPECT_EQ(owner.m_updates, 1);
    emit m_settings->updateSetting("sound", "other");
    emit m_settings->updateSetting("volume", "notify");
    EXPECT_EQ(owner.m_updates, 1);
    // An empty group: everything may have changed.
    emit m_settings->updateSetting(QString(), QString());
    EXPECT_EQ(owner.m_updates, 2);
}

TEST_F(SettingControlTest, WritesOnlyChangesToTheChosenLayer)
{
    CRecordingOwner owner;
    auto* const shared = new CSettingControl(m_settings, "k", "g", &owner, true);
    auto* const own = new CSettingControl(m_settings, "k", "g", &owner, false);

    shared->setSettingValue(5);
    shared->setSettingValue(5);
    own->setSettingValue("text");

    // Three calls give two writes: the second 5 equals the stored shared value and is skipped,
    // while "text" goes to the own layer under the same key.
    ASSERT_EQ(m_settings->m_writes.size(), 2);
    EXPECT_TRUE(m_settings->m_writes[0].shared);
    EXPECT_FALSE(m_settings->m_writes[1].shared);
    EXPECT_EQ(m_settings->sharedSetting("k", "g"), QVariant(5));
    EXPECT_EQ(m_settings->setting("k", "g"), QVariant("text"));
    EXPECT_EQ(shared->settingValue(), QVariant(5));
    EXPECT_EQ(own->settingValue(), QVariant("text"));
}

TEST_F(SettingControlTest, AnOwnerWithoutTheSlotFailsTheAssertion)
{
    // A plain QObject has no onSettingUpdated slot, so the connection made during construction
    // cannot succeed.
    QObject owner;
    std::string const failure = failedAssertion([&] { new CSettingControl(m_settings, "k", "g", &owner, false); });
    EXPECT_NE(failure.find("SIGNAL(settingUpdated())"), std::string::npos) << failure;
    EXPECT_NE(failure.find("settings/widgets/settingcontrol.cpp@"), std::string::npos) << failure;
}

TEST_F(SettingControlTest, NoPluginFailsTheAssertionInsteadOfCrashing)
{
    CRecordingOwner owner;
    EXPECT_NE(
        failedAssertion([&] { new CSettingControl(Ptr<ISettingsPlugin>(), "k", "g", &owner, false); }), std::string());
}

} // namespace

#include "settingcontrol_test.moc"
