/*
 * Carries sounds from the GUI's sound core to a player. init() registers two shared settings,
 * connects the sound core and the settings to the slots and reads the settings once. After that
 * onSettingsChanged() keeps m_useExternalEngine and m_commandTemplate up to date, and
 * onPlaySound() decides by these copies without asking the settings. The playing itself is left to
 * m_player, which setSoundPlayer() can replace.
 */
#include "soundplugin.h"

#include "settingcheckbox.h"
#include "settinglineedit.h"
#include "soundcommand.h"
#include "systemsoundplayer.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/isettingsplugin.h>

#include <QCoreApplication>

namespace {

QString const kSoundPluginName = QStringLiteral("soundPlugin");
QString const kSoundPluginAuthor = QStringLiteral("Zyl developers");
QString const kSoundSettingsGroup = QStringLiteral("SoundPlugin");
QString const kExternalEngineKey = QStringLiteral("ExternalSoundEngine");
QString const kUseExternalEngineKey = QStringLiteral("UseExternalSoundEngine");
// soundCommand() puts the sound file's path in place of "%1" after splitting, so a path with
// blanks needs no quotes here.
QString const kDefaultEngineTemplate = QStringLiteral("aplay %1");
// The settings window's page of sounds.
constexpr int kSoundSettingsPage = 1;

} // namespace

CSoundPlugin::CSoundPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
    , m_player(std::make_shared<CSystemSoundPlayer>())
{
    tags()->set_tag(L"plugin", L"sound");
    LOG_INFO << L"[CONSTUCTOR] ";
}

CSoundPlugin::~CSoundPlugin()
{
    LOG_TRACE << L"[DESTUCTOR] ";
}

bool CSoundPlugin::init()
{
    LOG_INFO << L"[begin] " << L"[INIT] ";
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, kSoundPluginAuthor, info);
    setPropertyValue(Value_Name, kSoundPluginName, info);

    Ptr<ISettingsPlugin> const settings = managerSettings();
    ZYL_ASSERT(settings);
    // Both settings are registered with their defaults before the end of init() reads them for the
    // first time.
    settings->registerSharedSetting(kExternalEngineKey, kDefaultEngineTemplate, kSoundSettingsGroup);
    settings->registerSharedSetting(kUseExternalEngineKey, true, kSoundSettingsGroup);

    Ptr<IZylApplication> const zylApplication = application();
    Ptr<IGuiCore> const gui = zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>();
    Ptr<ISoundCore> const sounds = gui ? gui->soundCore() : Ptr<ISoundCore>();
    // A program without a GUI core has no sounds to play: the plug-in
    // stays out rather than stop the loading of the others.
    if (!sounds) {
        LOG_ERROR << L"no sound core to play for";
        return false;
    }
    // The signal and slot signatures are matched as text at run time, so a changed parameter list
    // must be changed here as well; the compiler will not notice a mismatch. The second connection
    // is tried only if the first succeeds.
    ZYL_ASSERT(connect(sounds->getQObject(), SIGNAL(playSoundSignal(QString)), this, SLOT(onPlaySound(QString)))
        && connect(settings->getQObject(), SIGNAL(settingChanged(QString, QString, QVariant)), this,
            SLOT(onSettingsChanged(QString, QString, QVariant))));

    // Only the group matters to the slot, so the name and value can stay empty. Without this call
    // the external engine would stay off and the template empty until some setting changed.
    onSettingsChanged(QString(), kSoundSettingsGroup, QVariant());
    LOG_INFO << L"[end] " << L"[INIT] ";
    return true;
}

void CSoundPlugin::setSoundPlayer(std::shared_ptr<ISoundPlayer> a_player)
{
    // Null brings the system player back, so m_player is never null and onPlaySound() can use it
    // unchecked.
    m_player = a_player ? std::move(a_player) : std::make_shared<CSystemSoundPlayer>();
}

QList<QWidget*> CSoundPlugin::settingWidgets()
{
    return {};
}

QList<QWidget*> CSoundPlugin::settingWidgetsForSpecialPage(int a_page)
{
    if (a_page != kSoundSettingsPage)
        return {};
    Ptr<ISettingsPlugin> const settings = managerSettings();
    auto* const useExternal
        = new SettingCheckBox(settings, kUseExternalEngineKey, kSoundSettingsGroup, false, nullptr, true);
    // The source text is also the key by which a translation is looked up in the context
    // "CSoundPlugin", so rewording it here loses existing translations.
    useExternal->setText(QCoreApplication::translate("CSoundPlugin", "Использовать внешнее приложение"));
    auto* const engine = new SettingLineEdit(settings, kExternalEngineKey, kSoundSettingsGroup, false, nullptr, true);
    return { useExternal, engine };
}

// With the external engine off, the player gets the file itself. With it on, the command is built
// anew for each sound, so a changed template applies from the next one.
void CSoundPlugin::onPlaySound(QString const& a_fileName)
{
    if (!m_useExternalEngine) {
        m_player->playFile(a_fileName);
        return;
    }
    SoundCommand const command = soundCommand(m_commandTemplate, a_fileName);
    // An empty or blank template gives no program; the sound is then skipped, with no fallback to
    // playFile().
    if (!command.program.isEmpty())
        m_player->startProgram(command.program, command.arguments);
}

// A change in the group "SoundPlugin" or in the empty group goes on to the reading below, while
// one in a group such as "smiles" returns at once.
void CSoundPlugin::onSettingsChanged(QString const&, QString const& a_settingGroup, QVariant const&)
{
    // An empty group stands for any setting (all reset to their defaults).
    if (!a_settingGroup.isEmpty() && a_settingGroup != kSoundSettingsGroup)
        return;
    Ptr<IZylApplication> const zylApplication = application();
    Ptr<ISettingsPlugin> const settings = zylApplication ? zylApplication->settings() : Ptr<ISettingsPlugin>();
    // With no settings to read, the values read last stay in force.
    if (!settings)
        return;
    m_useExternalEngine = settings->sharedSetting(kUseExternalEngineKey, kSoundSettingsGroup).toBool();
    m_commandTemplate = settings->sharedSetting(kExternalEngineKey, kSoundSettingsGroup).toString();
}

// Null when there is no plug-in manager.
Ptr<ISettingsPlugin> CSoundPlugin::managerSettings() const
{
    Ptr<IPluginManager> const manager = pluginManager();
    return manager ? manager->settings() : Ptr<ISettingsPlugin>();
}
