#pragma once

#include <weftline/reference/ptr.h>

#include <QObject>
#include <QString>
#include <QVariant>

class ISettingsPlugin;

// Binds one setting (key, group, shared or per-account) to the widget that
// is its parent: reads and writes the value and tells the widget, through
// its slot onSettingUpdated(), when the setting may have changed.
class CSettingControl : public QObject
{
    Q_OBJECT

public:
    CSettingControl(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        QObject* a_parent, bool a_shared);
    ~CSettingControl() override;

    QVariant settingValue() const;
    // Writes nothing when the value equals the current one.
    void setSettingValue(QVariant const& a_value);

signals:
    void settingUpdated();

public slots:
    void onSettingsUpdated(QString const& a_key, QString const& a_group);

private:
    Ptr<ISettingsPlugin> m_settings;
    bool m_shared;
    QString m_key;
    QString m_group;
};
