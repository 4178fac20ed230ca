/*
 * Builds the exceptions of the settings code, tagged "settings"; those about files also carry the
 * file error's text as a property.
 */
#include <zyl/settings/settingserrors.h>

namespace {
QString const kPluginTag = QStringLiteral("settings");
QString const kInfo = QStringLiteral("info");
} // namespace

// The tag is put before the text, as in "settings: settings must reload".
SettingsPluginError::SettingsPluginError(QString const& a_text)
    : ZylPluginError(kPluginTag, kPluginTag + QStringLiteral(": ") + a_text)
{
}

namespace NSettings {

UnserializeError::UnserializeError(QString const& a_text)
    : SettingsPluginError(a_text)
{
}

// As the failure of a save, it makes CSettingController load again instead of repeating the save.
SettingsMustReload::SettingsMustReload()
    : SettingsPluginError(QStringLiteral("settings must reload"))
{
}

FileSettingError::FileSettingError(QString const& a_text, QString const& a_fileError)
    : SettingsPluginError(a_text)
{
    setProperty(kInfo, a_fileError);
}

QString FileSettingError::info() const
{
    QVariant const value = property(kInfo);
    // Gives an empty string when the property is missing or holds something other than a string.
    return value.userType() == QMetaType::QString ? value.toString() : QString();
}

FileSettingSaveError::FileSettingSaveError(QString const& a_fileError)
    : FileSettingError(QStringLiteral("error while save file settings"), a_fileError)
{
}

FileSettingLoadError::FileSettingLoadError(QString const& a_fileError)
    : FileSettingError(QStringLiteral("error while load file settings"), a_fileError)
{
}

} // namespace NSettings
