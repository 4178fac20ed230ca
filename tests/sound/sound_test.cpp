/*
 * Drives the sound plug-in, loaded as a library into an installed kernel, from both ends: a test
 * emits the sound core's signal and then reads from a recording player what the plug-in asked for.
 * Between the two, a pair of shared settings decides whether the file goes to Qt's player or into
 * a command built from a template. The tests change these settings while the plug-in runs and
 * expect the next sound to follow them.
 */
#include "core/kernel/fakes/installed_kernel.h"
#include "fakes/sound_gui_core.h"
#include "settingcheckbox.h"
#include "settinglineedit.h"
#include "support/qt_printers.h"
#include <zyl/settings/isettingsplugin.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString const kSoundGroup = QStringLiteral("SoundPlugin");
// The command template, in which "%1" stands for the path of the sound file.
QString const kSoundEngine = QStringLiteral("ExternalSoundEngine");
// While this is true sounds start the command; when it is false they go to playFile().
QString const kUseSoundEngine = QStringLiteral("UseExternalSoundEngine");
// The blank in the name shows whether the path reaches the program as one argument.
QString const kSoundFile = QStringLiteral("/s/new message.wav");

// The staged sound plug-in in an installed kernel whose GUI core's sound
// core the test makes emit; the plug-in plays into a recording player.
class SoundPluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.plugins().loadErrors().isEmpty());
        plugin = world.plugins()._plugin(QStringLiteral("soundPlugin"));
        ASSERT_TRUE(plugin);
        // qobject_cast starts from a QObject, so the plug-in is asked for its own first. The
        // recorder has to be in place before the first sound, or the plug-in would not play into
        // it.
        auto* const seam = qobject_cast<ISoundPlayerSeam*>(plugin->getQObject());
        ASSERT_TRUE(seam);
        seam->setSoundPlayer(player);
    }
    // The tests read the recorder right after this call without running an event loop, so they
    // rely on the plug-in having reacted by the time emit returns.
    void play(QString const& a_fileName) { emit gui->sounds->playSoundSignal(a_fileName); }
    void setShared(QString const& a_key, QVariant const& a_value, QString const& a_group = kSoundGroup)
    {
        world.settings()->setSharedSetting(a_key, a_value, a_group);
    }

    // Declared before the kernel, whose initializer takes it; the other way round the kernel would
    // get a pointer that is not yet made.
    Ptr<CSoundGuiCore> gui = _new_ptr(new CSoundGuiCore);
    InstalledKernel world { { QStringLiteral(ZYL_SOUND_LIBRARY) }, gui };
    Ptr<IPlugin> plugin;
    std::shared_ptr<CRecordingSoundPlayer> player = std::make_shared<CRecordingSoundPlayer>();
};

TEST_F(SoundPluginTest, TheLibraryRegistersItsSharedSettingsAndPlaysThroughAplay)
{
    // Nothing has been set yet, so these are the defaults that the plug-in registered.
    EXPECT_EQ(QVariant("aplay %1"), world.settings()->sharedSetting(kSoundEngine, kSoundGroup));
    EXPECT_EQ(QVariant(true), world.settings()->sharedSetting(kUseSoundEngine, kSoundGroup));
    play(kSoundFile);
    EXPECT_EQ((QList<QStringList> { { "aplay", kSoundFile } }), player->starts);
    EXPECT_EQ(QStringList(), player->files);
}

TEST_F(SoundPluginTest, TurningTheExternalEngineOffPlaysTheFileWithoutARestart)
{
    setShared(kUseSoundEngine, false);
    play(kSoundFile);
    EXPECT_EQ(QStringList { kSoundFile }, player->files);
    EXPECT_TRUE(player->starts.isEmpty());

    setShared(kUseSoundEngine, true);
    play(kSoundFile);
    EXPECT_EQ(1, player->starts.size());
}

TEST_F(SoundPluginTest, TheTemplateIsSplitBeforeThePathGoesIn)
{
    struct Case
    {
        char const* engine;
        char const* file;
        QStringList started;
    };
    // In the fourth case the quotes make "/opt/my player/play" one word, and "--file=%1" becomes
    // "--file=/s/a b.wav" with its blank kept, because splitting is over by then. In the fifth the
    // "%1" that belongs to the path stays as it is.
    Case const cases[] = {
        { "play -q %1", "/s/a.wav", { "play", "-q", "/s/a.wav" } },
        // Blanks and quotes in the path stay inside its one argument.
        { "aplay %1", "/s/\"a\" b.wav", { "aplay", "/s/\"a\" b.wav" } },
        { "aplay %1", "/s/x.wav -D hw:9", { "aplay", "/s/x.wav -D hw:9" } },
        { "\"/opt/my player/play\" --file=%1", "/s/a b.wav", { "/opt/my player/play", "--file=/s/a b.wav" } },
        { "aplay %1", "/s/100%1.wav", { "aplay", "/s/100%1.wav" } },
        // Without "%1" the command starts as it stands.
        { "beep -f 440", "/s/a.wav", { "beep", "-f", "440" } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.engine);
        setShared(kSoundEngine, QString::fromUtf8(c.engine));
        // The recorder gathers starts over the whole test, so it is emptied for each case to leave
        // one start to compare.
        player->starts.clear();
        play(QString::fromUtf8(c.file));
        EXPECT_EQ(QList<QStringList> { c.started }, player->starts);
    }
}

TEST_F(SoundPluginTest, ABlankTemplateStartsNothingAndOnlyItsOwnGroupCounts)
{
    // Splitting blanks gives no word, and so no program to start.
    setShared(kSoundEngine, QStringLiteral("  "));
    play(kSoundFile);
    EXPECT_TRUE(player->starts.isEmpty());

    setShared(kSoundEngine, QStringLiteral("play %1"));
    // The same keys in another group must change nothing: neither "other" nor the switch set to
    // false may show in the next start.
    setShared(kSoundEngine, QStringLiteral("other %1"), QStringLiteral("Sound"));
    setShared(kUseSoundEngine, false, QStringLiteral("Sound"));
    play(kSoundFile);
    EXPECT_EQ((QList<QStringList> { { "play", kSoundFile } }), player->starts);

    // Everything back to the defaults is a change of every group.
    world.settings()->setAllSettingsToDefault();
    player->starts.clear();
    play(kSoundFile);
    EXPECT_EQ((QList<QStringList> { { "aplay", kSoundFile } }), player->starts);
}

TEST_F(SoundPluginTest, TheSoundPageGetsTheSwitchAndThenTheTemplate)
{
    // Of the pages 0, 1 and 2 only page 1 gets widgets, and the general list stays empty.
    EXPECT_TRUE(plugin->settingWidgets().isEmpty());
    EXPECT_TRUE(plugin->settingWidgetsForSpecialPage(0).isEmpty());
    EXPECT_TRUE(plugin->settingWidgetsForSpecialPage(2).isEmpty());

    QList<QWidget*> const widgets = plugin->settingWidgetsForSpecialPage(1);
    ASSERT_EQ(2, widgets.size());
    auto* const useEngine = qobject_cast<SettingCheckBox*>(widgets.at(0));
    auto* const engine = qobject_cast<SettingLineEdit*>(widgets.at(1));
    ASSERT_TRUE(useEngine);
    ASSERT_TRUE(engine);
    EXPECT_EQ("Использовать внешнее приложение", useEngine->text());
    EXPECT_TRUE(useEngine->isChecked());
    EXPECT_EQ("aplay %1", engine->text());
    // Without a parent nothing else deletes the widgets, so the caller owns them and frees them at
    // the end of the test.
    EXPECT_FALSE(useEngine->parent());
    EXPECT_FALSE(engine->parent());

    // They write the program-wide settings the plug-in follows.
    useEngine->click();
    // The click has turned the switch off, and the file goes to Qt's player with no step in
    // between to apply the change.
    play(kSoundFile);
    EXPECT_EQ(QStringList { kSoundFile }, player->files);
    qDeleteAll(widgets);
}

TEST(SoundPluginWithoutSoundsTest, AProgramWithoutASoundCoreLeavesThePluginOut)
{
    // With the null GUI core the plug-in's init() fails. That is reported as one load error, and
    // the plug-in cannot be found by its name afterwards.
    InstalledKernel world { { QStringLiteral(ZYL_SOUND_LIBRARY) }, _new_ptr<IGuiCore>(new CNullGuiCore) };
    QList<PluginLoadError> const errors = world.plugins().loadErrors();
    ASSERT_EQ(1, errors.size());
    EXPECT_TRUE(errors.first().source.endsWith("/libsound.so")) << errors.first().source.toStdString();
    EXPECT_EQ("init of plugin \"soundPlugin\" failed", errors.first().text);
    EXPECT_FALSE(world.plugins()._plugin(QStringLiteral("soundPlugin")));
}

} // namespace
