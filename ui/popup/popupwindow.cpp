/*
 * Base window of the pop-ups: it reads sizes from the notification settings, fades in along a time
 * line and fits itself to its layout. A subclass fills the grid and then calls present(), which
 * restarts the fade, measures the contents and centers the window if its position asks for that.
 * Each step of the time line reaches updateStep, which raises the opacity. Hiding and closing both
 * announce themselves through beforeClose.
 */
#include <zyl/popup/popupwindow.h>

#include <weftline/application/time_seam.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/netwm/netwm.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QResizeEvent>
#include <QTimeLine>

#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds kFadeIn { 1000 };
constexpr int kDefaultTransparency = 90;
constexpr qreal kStartOpacity = 0.01;

Ptr<IZylApplication> applicationOf(Ptr<IGuiCore> const& a_guiCore)
{
    ZYL_ASSERT(a_guiCore);
    return a_guiCore->application();
}

// A tool window: the window manager keeps it with the program's windows
// and out of the taskbar.
Qt::WindowFlags flagsFor(CPopupWindow::PopupPosition a_position)
{
    if (a_position == CPopupWindow::RightBottom)
        return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    return Qt::Tool | Qt::WindowStaysOnTopHint;
}

} // namespace

CPopupWindow::CPopupWindow(Ptr<IGuiCore> const& a_guiCore, PopupPosition a_position, QString const& a_title)
    : QFrame(nullptr, flagsFor(a_position))
    , m_application(applicationOf(a_guiCore))
    , m_core(m_application ? m_application->zylCore() : Ptr<IZylCore>())
    , m_guiCore(a_guiCore)
    , m_layout(new QGridLayout(this))
    , m_timeLine(new QTimeLine(int(timeSeam::scaled(kFadeIn).count()), this))
    , m_position(a_position)
{
    setFrameStyle(QFrame::StyledPanel);
    ZYL_ASSERT(connect(m_timeLine, SIGNAL(valueChanged(qreal)), this, SLOT(updateStep(qreal))));
    setWindowOpacity(kStartOpacity);
    // Only a corner pop-up has its width fixed by the settings; fitToContents later keeps that
    // width and changes just the height.
    if (a_position == RightBottom)
        setFixedWidth(getSettingsWidth());
    setWindowTitle(a_title);
}

CPopupWindow::~CPopupWindow() = default;

CPopupWindow::PopupPosition CPopupWindow::popupPosition() const
{
    return m_position;
}

void CPopupWindow::moveToCenter()
{
    // The stored position changes too, so from now on fitToContents also frees the width, and
    // CPopupWindowsPool::addPopup shows the window without stacking it.
    m_position = Center;
    if (Ptr<IGuiCore> const gui = guiCore())
        gui->moveToCenter(this);
}

int CPopupWindow::getSettingsHeight() const
{
    return notificationSetting(NSettings::NNotification::height);
}

int CPopupWindow::getSettingsWidth() const
{
    return notificationSetting(NSettings::NNotification::width);
}

// Gives 0 when there is no application or settings plugin, or when the value is not a number.
int CPopupWindow::notificationSetting(QString const& a_key) const
{
    Ptr<ISettingsPlugin> const settings = m_application ? m_application->settings() : Ptr<ISettingsPlugin>();
    return settings ? settings->setting(a_key, NSettings::NNotification::groupName).toInt() : 0;
}

Ptr<IGuiCore> CPopupWindow::guiCore() const
{
    return *m_guiCore;
}

void CPopupWindow::updateStep(qreal a_step)
{
    if (!m_opacityFlag)
        return;
    Ptr<ISettingsPlugin> const settings = m_application ? m_application->settings() : Ptr<ISettingsPlugin>();
    int const limit = settings
        ? settings->setting(NSettings::NNotification::transparency, NSettings::NNotification::groupName).toInt()
        : kDefaultTransparency;
    // The setting is a percentage that caps the fade. With 90, step 0.5 gives opacity 0.5, while
    // step 0.95 stops at 0.9.
    setWindowOpacity(std::min(a_step, limit / 100.0));
}

void CPopupWindow::startTimeLine()
{
    // QTimeLine::start() does nothing but warn while the line is running, so it has to be stopped
    // for a repeated call to replay the fade.
    m_timeLine->stop();
    m_timeLine->setCurrentTime(0);
    m_timeLine->start();
}

void CPopupWindow::present()
{
    startTimeLine();
    fitToContents();
    // Centering comes after fitting, when the window has its new size.
    if (m_position == Center)
        moveToCenter();
}

void CPopupWindow::fitToContents()
{
    // Every resize freezes the size (resizeEvent), so lift the frozen
    // dimension before measuring again.
    bool const fixedWidth = m_position == RightBottom;
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (!fixedWidth) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        adjustSize();
        return;
    }
    // Word-wrapped text grows taller as it gets narrower, so the height is asked for the width the
    // window really has. The plain size hint would assume a width of its own.
    m_layout->activate();
    int const height
        = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width()) : m_layout->totalSizeHint().height();
    resize(width(), height);
}

void CPopupWindow::resizeEvent(QResizeEvent* a_event)
{
    setFixedSize(size());
    a_event->accept();
}

void CPopupWindow::closeEvent(QCloseEvent* a_event)
{
    emit beforeClose(this);
    QFrame::closeEvent(a_event);
}

void CPopupWindow::showEvent(QShowEvent* a_event)
{
    netwm::skipTaskbar(this);
    QFrame::showEvent(a_event);
}

void CPopupWindow::hideEvent(QHideEvent*)
{
    // Closing a visible pop-up emits beforeClose from closeEvent and then again from here, so
    // receivers must cope with hearing it twice. A plain hide() comes only through here.
    emit beforeClose(this);
}
