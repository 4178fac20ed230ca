#pragma once

#include "settingbinding.h"

#include <QLineEdit>

// A line edit on a text setting. Only the user's edits are written; an
// empty text only when empty is allowed.
class SettingLineEdit : public QLineEdit, public TSettingBinding<SettingLineEdit, QString>
{
    Q_OBJECT
    friend class TSettingBinding<SettingLineEdit, QString>;

public:
    explicit SettingLineEdit(QWidget* a_parent = nullptr);
    SettingLineEdit(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        bool a_emptyAllowed, QWidget* a_parent = nullptr, bool a_shared = false);

    void init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, bool a_emptyAllowed,
        bool a_shared = false);

    QString controlValue() const;
    void setControlValue(QString const& a_value);

public slots:
    void onSettingUpdated();
    void onTextEdited(QString const& a_text);

private:
    bool accepts(QString const& a_value) const;
    void connectChange();

    bool m_emptyAllowed = false;
};
