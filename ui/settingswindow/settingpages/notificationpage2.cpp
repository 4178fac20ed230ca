/*
 * Binds the notification controls to their settings and keeps a label painted with the gradient
 * between the two background colours. The strip is drawn once at the end of construction, then
 * again on a resize and when the settings plug-in reports a change of either colour. It takes both
 * colours from the settings, not from the buttons, so a change made elsewhere shows up as well.
 */
#include "notificationpage2.h"

#include <weftline/reference/asserter.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/imessage.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

struct SliderRange
{
    int lowest;
    int highest;
};

constexpr SliderRange kTransparency { 0, 100 };
constexpr SliderRange kWidth { 150, 500 };
constexpr SliderRange kHeight { 80, 500 };

} // namespace

CNotificationPage2::CNotificationPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Уведомления"))
{
    using namespace NSettings::NNotification;
    m_page.m_showNewMessage->init(a_settings, newMessageNotification, groupName);
    m_page.m_showAvatar->init(a_settings, showAvatar, groupName);
    // The flag is set after init, so onSettingUpdated is called by hand to bring the button up to
    // date with it.
    for (auto const& [button, key] :
        { std::pair { m_page.m_beginGrad, &gradientStart }, std::pair { m_page.m_endGrad, &gradientEnd } }) {
        button->init(a_settings, *key, groupName);
        button->m_showColorIcon = true;
        button->onSettingUpdated();
    }
    m_page.m_textColor->init(a_settings, textColor, groupName);
    m_page.m_transparency->init(a_settings, transparency, groupName, kTransparency.lowest, kTransparency.highest);
    // Inside a member function a plain width or height would find QWidget's methods before the
    // names brought in by the using-directive, hence the full qualification.
    m_page.m_width->init(a_settings, NSettings::NNotification::width, groupName, kWidth.lowest, kWidth.highest);
    m_page.m_height->init(a_settings, NSettings::NNotification::height, groupName, kHeight.lowest, kHeight.highest);
    m_page.m_mail->init(a_settings, showMailNotification, groupName);

    ZYL_ASSERT(connect(a_settings->getQObject(), SIGNAL(updateSetting(QString, QString)), this,
        SLOT(onSettingsUpdated(QString, QString))));
    ZYL_ASSERT(connect(m_page.m_checkNotify, SIGNAL(clicked(bool)), this, SLOT(onNotifyButtonClicked())));
    fillBackGradient();
}

void CNotificationPage2::resizeEvent(QResizeEvent* a_event)
{
    fillBackGradient();
    TSettingsPage::resizeEvent(a_event);
}

void CNotificationPage2::onSettingsUpdated(QString const& a_settingName, QString const& a_settingGroup)
{
    using namespace NSettings::NNotification;
    if (a_settingGroup == groupName && (a_settingName == gradientStart || a_settingName == gradientEnd))
        fillBackGradient();
}

void CNotificationPage2::onNotifyButtonClicked()
{
    guiCore()->popupMessage(Ptr<IMessage>());
}

void CNotificationPage2::fillBackGradient()
{
    using namespace NSettings::NNotification;
    QLabel* const strip = m_page.m_colorLabel;
    // The setFixedWidth below also raises the minimum width, so the next call starts from at least
    // this width.
    int const width = qMax(strip->sizeHint().width(), strip->minimumWidth());
    // A pixmap without height is null and cannot be painted on, so a label of height 0 still gets
    // a strip one pixel high.
    int const height = qMax(strip->height(), 1);
    QPixmap picture(width, height);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, settings()->setting(gradientStart, groupName).value<QColor>());
    gradient.setColorAt(1, settings()->setting(gradientEnd, groupName).value<QColor>());
    // The temporary painter ends with this statement, before the pixmap is handed to the label.
    QPainter(&picture).fillRect(picture.rect(), gradient);
    strip->setPixmap(picture);
    strip->setFixedWidth(width);
}
