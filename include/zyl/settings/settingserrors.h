#pragma once

#include <zyl/plugins/zylpluginerror.h>

// The base of every error of the settings: "settings: " and the text.
class SettingsPluginError : public ZylPluginError
{
public:
    explicit SettingsPluginError(QString const& a_text);
};

namespace NSettings {

// A settings document without its root element.
class UnserializeError : public SettingsPluginError
{
public:
    explicit UnserializeError(QString const& a_text);
};

// The service refused the version: the copy must be read again.
class SettingsMustReload : public SettingsPluginError
{
public:
    SettingsMustReload();
};

// A settings file that could not be read or written; info() is the file's
// error string, kept in the property "info".
class FileSettingError : public SettingsPluginError
{
public:
    FileSettingError(QString const& a_text, QString const& a_fileError);
    QString info() const override;
};

class FileSettingSaveError : public FileSettingError
{
public:
    explicit FileSettingSaveError(QString const& a_fileError);
};

class FileSettingLoadError : public FileSettingError
{
public:
    explicit FileSettingLoadError(QString const& a_fileError);
};

} // namespace NSettings
