/*
 * Keeps named windows and splitters where the settings say and writes back what the user changes.
 * Window frames are stored as fractions of the work area, so they scale when the screen changes.
 * Registering a window applies its stored place; afterwards the event filter saves moves and
 * resizes, while setting updates and screen changes apply the stored place again. Two marks keep
 * these directions apart: m_saving stops a save from placing the window anew, and lastApplied
 * tells the controller's own placement from the user's.
 */
#include <zyl/guicore/geometrycontroller.h>

#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/workarea.h>
#include <zyl/gui/iguicore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

using NSettings::NWindowsNames::groupName;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, which matters for screens
// left of or above the origin.
int nearest(double a_value)
{
    return int(std::floor(a_value + 0.5));
}

// Moves and shrinks [start, start + length) into [low, high] along one axis;
// one that sticks out beyond high ends on high, so that a window as wide as
// the work area starts on its edge, not a pixel before it.
void fit(int& a_start, int& a_length, int a_low, int a_high)
{
    if (a_start < a_low)
        a_start = a_low;
    // Shrinking comes before the last shift, so that shift cannot push the start below low again.
    // With the range 0 to 1919, a start of 1800 and length of 400 end at 2199, so the start
    // becomes 1520.
    if (a_length - 1 > a_high - a_low)
        a_length = a_high - a_low + 1;
    if (a_start + a_length - 1 > a_high)
        a_start = a_high + 1 - a_length;
}

// The window manager's decorations; none before it framed the window.
QMargins decorations(QWidget const* a_window)
{
    QWindow const* const handle = a_window->windowHandle();
    return handle && a_window->isVisible() ? handle->frameMargins() : QMargins();
}

} // namespace

CWindowItem::CWindowItem(QString const& a_name, QWidget* a_widget, QRectF const& a_default, ControlType a_type)
    : name(a_name)
    , widget(a_widget)
    , controlType(a_type)
    , defaultRect(a_default)
{
}

CWindowItem& CWindowItem::operator=(CWindowItem const& a_other)
{
    name = a_other.name;
    widget = a_other.widget;
    defaultRect = a_other.defaultRect;
    controlType = a_other.controlType;
    return *this;
}

// One match is enough: items with the same name but different widgets are equal, and so are items
// with the same widget under two names.
bool CWindowItem::operator==(CWindowItem const& a_other) const
{
    return name == a_other.name || widget == a_other.widget;
}

CGeometryController::CGeometryController(IGuiCore* a_guiCore)
    : QObject(a_guiCore->getQObject())
    , m_guiCore(a_guiCore)
{
    if (Ptr<ISettingsPlugin> const plugin = settings())
        ZYL_ASSERT(connect(plugin->getQObject(), SIGNAL(updateSetting(QString const&, QString const&)), this,
            SLOT(onSettingsUpdated(QString const&, QString const&))));
    ZYL_ASSERT(connect(qApp, SIGNAL(primaryScreenChanged(QScreen*)), this, SLOT(onPrimaryScreenChanged(QScreen*))));
    followScreen(QGuiApplication::primaryScreen());
}

CGeometryController::~CGeometryController()
{
    // The controller owns the items, not the widgets they refer to.
    qDeleteAll(m_windows);
}

Ptr<ISettingsPlugin> CGeometryController::settings() const
{
    Ptr<IZylApplication> const application = m_guiCore->application();
    return application ? application->settings() : nullptr;
}

void CGeometryController::followScreen(QScreen* a_screen)
{
    // The old screen is let go first, so that only the followed screen's changes move windows.
    if (m_screen)
        m_screen->disconnect(this);
    m_screen = a_screen;
    if (!a_screen)
        return;
    ZYL_ASSERT(connect(a_screen, SIGNAL(availableGeometryChanged(QRect)), this, SLOT(onScreenResized())));
    ZYL_ASSERT(connect(a_screen, SIGNAL(geometryChanged(QRect)), this, SLOT(onScreenResized())));
}

// A name can be registered once; a second try returns false and changes nothing. The default is
// registered before correctGeometry reads the setting, and the object name is set before the
// filter, which finds the item by it.
bool CGeometryController::registerWindow(
    QString const& a_name, QWidget* a_widget, QRectF const& a_default, CWindowItem::ControlType a_type)
{
    if (m_windows.contains(a_name))
        return false;
    auto* const item = new CWindowItem(a_name, a_widget, a_default, a_type);
    m_windows.insert(a_name, item);
    a_widget->setObjectName(a_name);
    if (Ptr<ISettingsPlugin> const plugin = settings())
        plugin->registerSetting(a_name, a_default, groupName);
    a_widget->installEventFilter(this);
    correctGeometry(item);
    return true;
}

bool CGeometryController::unregWindow(QString const& a_name)
{
    CWindowItem* const item = m_windows.take(a_name);
    if (!item)
        return false;
    // The widget may have gone before its item.
    if (item->widget)
        item->widget->removeEventFilter(this);
    delete item;
    return true;
}

CWindowItem* CGeometryController::windowByName(QString const& a_name) const
{
    return m_windows.value(a_name);
}

// Several splitters may share a name and so one stored state. The empty default is registered with
// the first of them, and a splitter already listed is skipped, which keeps its signals connected
// once.
void CGeometryController::registerSplitter(QString const& a_name, QSplitter* a_splitter)
{
    auto found = m_splitters.find(a_name);
    if (found != m_splitters.end() && found->contains(a_splitter))
        return;
    if (found == m_splitters.end()) {
        found = m_splitters.insert(a_name, {});
        if (Ptr<ISettingsPlugin> const plugin = settings())
            plugin->registerSetting(a_name, QByteArray(), groupName);
    }
    found->append(a_splitter);
    a_splitter->setObjectName(a_name);
    correctSplitter(a_splitter);
    ZYL_ASSERT(connect(a_splitter, SIGNAL(splitterMoved(int, int)), this, SLOT(onSplitterMoved(int, int))));
    ZYL_ASSERT(connect(a_splitter, SIGNAL(destroyed(QObject*)), this, SLOT(unregSplitter(QObject*))));
}

void CGeometryController::correctSplitter(QSplitter* a_splitter)
{
    Ptr<ISettingsPlugin> const plugin = settings();
    if (!plugin)
        return;
    QByteArray const state = plugin->setting(a_splitter->objectName(), groupName).toByteArray();
    // An empty state is the registered default and leaves the splitter's own layout alone.
    if (!state.isEmpty())
        a_splitter->restoreState(state);
}

// Turns stored fractions into pixels: in a work area of 1920 by 1040 at the origin, (0.25, 0.1,
// 0.5, 0.5) becomes left 480, top 104, width 960, height 520.
QRect CGeometryController::convertToScreen(QRectF const& a_relative) const
{
    QRect const area = NControls::workArea();
    return QRect(area.left() + nearest(a_relative.x() * area.width()),
        area.top() + nearest(a_relative.y() * area.height()), nearest(a_relative.width() * area.width()),
        nearest(a_relative.height() * area.height()));
}

QRect CGeometryController::ensureVisible(CWindowItem* a_item, QRect const& a_frame)
{
    if (a_item->name.isNull()) {
        unregWindow(a_item->name);
        return QRect();
    }
    QRect const area = NControls::workArea();
    int left = a_frame.left();
    int width = a_frame.width();
    int top = a_frame.top();
    int height = a_frame.height();
    fit(left, width, area.left(), area.right());
    fit(top, height, area.top(), area.bottom());
    QRect const fitted(left, top, width, height);
    // The fitting is done on the outer frame, but setGeometry wants the inside, so the decorations
    // come off last. A frame 400 high with a 30 pixel title bar leaves 370.
    return a_item->widget ? fitted.marginsRemoved(decorations(a_item->widget)) : fitted;
}

void CGeometryController::correctGeometry(CWindowItem* a_item)
{
    if (a_item->name.isNull()) {
        unregWindow(a_item->name);
        return;
    }
    Ptr<ISettingsPlugin> const plugin = settings();
    if (!plugin || !a_item->widget)
        return;
    QRectF const stored = plugin->setting(a_item->name, groupName).toRectF();
    QRect const wanted = ensureVisible(a_item, convertToScreen(stored));
    // With no margins known, the frame was taken for the widget itself, so the placement has to be
    // repeated once the window is framed.
    a_item->awaitingFrame = decorations(a_item->widget).isNull();
    // Recorded before setGeometry, since that can deliver move and resize events at once and the
    // filter compares against this value.
    a_item->lastApplied = wanted;
    if (wanted != a_item->widget->geometry())
        a_item->widget->setGeometry(wanted);
}

void CGeometryController::applyOnceFramed(CWindowItem* a_item, QEvent::Type a_event)
{
    // Once margins are known, correctGeometry places the window with them and clears awaitingFrame
    // itself.
    if (!decorations(a_item->widget).isNull())
        correctGeometry(a_item);
    // By the first paint the window manager has framed the window, if it
    // frames windows at all.
    if (a_event == QEvent::Paint)
        a_item->awaitingFrame = false;
}

void CGeometryController::saveGeometry(CWindowItem* a_item)
{
    Ptr<ISettingsPlugin> const plugin = settings();
    if (a_item->name.isNull() || !plugin || !a_item->widget)
        return;
    // Storing the value can bring onSettingsUpdated back before setSetting returns; the flag keeps
    // it from placing the window in the middle of a drag.
    m_saving = true;
    QRect const area = NControls::workArea();
    QRect const frame = a_item->widget->frameGeometry();
    // The inverse of convertToScreen, taken from the outer frame: a left edge at 480 in a work
    // area 1920 wide is stored as 0.25.
    QRectF const relative(double(frame.left() - area.left()) / area.width(),
        double(frame.top() - area.top()) / area.height(), double(frame.width()) / area.width(),
        double(frame.height()) / area.height());
    plugin->setSetting(a_item->name, relative, groupName);
    m_saving = false;
}

bool CGeometryController::eventFilter(QObject* a_watched, QEvent* a_event)
{
    QEvent::Type const type = a_event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show && type != QEvent::Paint)
        return false;
    CWindowItem* const item = m_windows.value(a_watched->objectName());
    // Another object may carry the same name, so the widget itself must match too. Renaming a
    // registered widget would end its tracking.
    if (!item || item->widget != a_watched)
        return false;
    if (type != QEvent::Paint)
        emit windowPlaced(item->name);
    // Until the frame is known nothing is saved, since these events may come from the window being
    // framed.
    if (item->awaitingFrame) {
        applyOnceFramed(item, type);
        return false;
    }
    // A hidden window is moved by the window manager taking its frame
    // away, never by the user. The window manager may report the place the
    // controller gave more than once: a window that stands where the
    // controller put it has not been moved by hand.
    if ((type != QEvent::Move && type != QEvent::Resize) || !item->widget->isVisible()
        || item->widget->geometry() == item->lastApplied)
        return false;
    saveGeometry(item);
    return false;
}

void CGeometryController::onSplitterMoved(int, int)
{
    auto* const splitter = qobject_cast<QSplitter*>(sender());
    Ptr<ISettingsPlugin> const plugin = settings();
    if (!splitter || !plugin || !m_splitters.contains(splitter->objectName()))
        return;
    // If this brings an update for the setting, the other splitters of the same name take over the
    // state.
    plugin->setSetting(splitter->objectName(), splitter->saveState(), groupName);
}

void CGeometryController::onSettingsUpdated(QString const& a_settingName, QString const& a_settingGroup)
{
    // An empty group stands for a change not tied to one setting, so each window is placed again.
    if (a_settingGroup.isEmpty()) {
        correctAll();
        return;
    }
    if (a_settingGroup != groupName)
        return;
    CWindowItem* const item = m_windows.value(a_settingName);
    if (!m_saving && item) {
        correctGeometry(item);
        return;
    }
    // Reached when the name is no window's, or when that window is just being saved.
    for (QPointer<QObject> const& splitter : m_splitters.value(a_settingName)) {
        if (splitter)
            correctSplitter(static_cast<QSplitter*>(splitter.data()));
    }
}

void CGeometryController::onScreenResized()
{
    correctAll();
}

void CGeometryController::onPrimaryScreenChanged(QScreen* a_screen)
{
    // The new screen is followed before windows are placed, so its later changes are heard as
    // well.
    followScreen(a_screen);
    correctAll();
}

void CGeometryController::correctAll()
{
    // values() makes a copy, so correctGeometry may unregister an item without upsetting the loop.
    for (CWindowItem* const item : m_windows.values())
        correctGeometry(item);
}

void CGeometryController::unregSplitter(QObject* a_object)
{
    // A widget tells of its end before its guarded pointers are cleared.
    for (auto names = m_splitters.begin(); names != m_splitters.end();) {
        QList<QPointer<QObject>>& list = *names;
        // Going backwards keeps the indices still to be visited valid after a removal.
        for (int index = list.size() - 1; index >= 0; --index) {
            if (!list[index] || list[index].data() == a_object)
                list.removeAt(index);
        }
        // A name without splitters leaves the map, so the next registerSplitter under it registers
        // the setting again.
        if (list.isEmpty())
            names = m_splitters.erase(names);
        else
            ++names;
    }
}
