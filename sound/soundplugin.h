#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/plugins/isoundplayer.h>

#include <QString>
#include <QVariant>

#include <memory>

class ISettingsPlugin;

// Plays the event sounds that the GUI core's sound core names: through an
// external program built from a command template, or with Qt's sound player.
// Both choices are program-wide settings, followed as they change.
class CSoundPlugin : public CPlugin, public ISoundPlayerSeam
{
    Q_OBJECT
    Q_INTERFACES(ISoundPlayerSeam)

public:
    explicit CSoundPlugin(Ptr<IPluginManager> const& a_manager);
    ~CSoundPlugin() override;

    bool init() override;
    void setSoundPlayer(std::shared_ptr<ISoundPlayer> a_player) override;

public slots:
    QList<QWidget*> settingWidgets() override;
    // The sound page (1) gets the switch and the template; the caller owns
    // the widgets.
    QList<QWidget*> settingWidgetsForSpecialPage(int a_page) override;
    void onPlaySound(QString const& a_fileName);
    // Re-reads both settings after a change in their group, or in any.
    void onSettingsChanged(QString const& a_settingName, QString const& a_settingGroup, QVariant const& a_settingValue);

private:
    Ptr<ISettingsPlugin> managerSettings() const;

    bool m_useExternalEngine = false;
    QString m_commandTemplate;
    std::shared_ptr<ISoundPlayer> m_player;
};
