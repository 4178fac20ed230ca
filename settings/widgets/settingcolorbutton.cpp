/*
 * Binds a button to a colour setting. A click opens the colour dialog on the stored colour and
 * writes the answer unless it is invalid; a change of the setting comes back through showSetting()
 * and redraws the icon if icons are on.
 */
#include "settingcolorbutton.h"

#include <QColorDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace {

int const kIconSize = 16;

QPixmap colorSpot(QColor const& a_color)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPointF const centre(kIconSize / 2, kIconSize / 2);
    // The gradient runs from the full colour at the centre to transparent at radius 8, which gives
    // a soft round spot.
    QRadialGradient gradient(centre, kIconSize / 2, centre);
    gradient.setColorAt(0, a_color);
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    // QRect built from two points includes both corners, so 0 to 15 covers all 16 pixels.
    painter.fillRect(QRect(QPoint(0, 0), QPoint(kIconSize - 1, kIconSize - 1)), gradient);
    return pixmap;
}

} // namespace

SettingColorButton::SettingColorButton(QWidget* a_parent)
    : QPushButton(a_parent)
{
}

SettingColorButton::SettingColorButton(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key,
    QString const& a_group, QWidget* a_parent, bool a_shared)
    : QPushButton(a_parent)
{
    init(a_settings, a_key, a_group, a_shared);
}

void SettingColorButton::init(
    Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, bool a_shared)
{
    requireUnbound();
    attach(a_settings, a_key, a_group, a_shared);
}

void SettingColorButton::setControlValue(QColor const& a_color)
{
    if (m_showColorIcon)
        setIcon(QIcon(colorSpot(a_color)));
}

void SettingColorButton::onSettingUpdated()
{
    showSetting();
}

void SettingColorButton::onStateChanged(bool)
{
    setSettingValue(chooseColor(settingValue()));
}

QColor SettingColorButton::chooseColor(QColor const& a_initial)
{
    return QColorDialog::getColor(a_initial, nullptr);
}

bool SettingColorButton::accepts(QColor const& a_color) const
{
    return a_color.isValid();
}

void SettingColorButton::connectChange()
{
    // clicked comes from a click and not from setIcon(), so showing a colour never opens the
    // dialog.
    ZYL_ASSERT(connect(this, SIGNAL(clicked(bool)), this, SLOT(onStateChanged(bool))));
}
