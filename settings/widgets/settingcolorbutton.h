#pragma once

#include "settingbinding.h"

#include <QColor>
#include <QPushButton>

// A button that picks a colour setting with the standard colour dialog and,
// when m_showColorIcon is set, shows the colour as its icon.
class SettingColorButton : public QPushButton, public TSettingBinding<SettingColorButton, QColor>
{
    Q_OBJECT
    friend class TSettingBinding<SettingColorButton, QColor>;

public:
    explicit SettingColorButton(QWidget* a_parent = nullptr);
    SettingColorButton(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        QWidget* a_parent = nullptr, bool a_shared = false);

    void init(
        Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, bool a_shared = false);

    // Draws the colour when m_showColorIcon is set; otherwise leaves the button as it is.
    void setControlValue(QColor const& a_color);

    // Owners set it, then call onSettingUpdated() themselves.
    bool m_showColorIcon = false;

public slots:
    void onSettingUpdated();
    void onStateChanged(bool a_checked);

protected:
    // The standard dialog; an invalid colour when it is cancelled.
    virtual QColor chooseColor(QColor const& a_initial);

private:
    // A cancelled dialog answers an invalid colour, which is never written.
    bool accepts(QColor const& a_color) const;
    void connectChange();
};
