/*
 * Turns the scene's mouse and key events into tab changes and signals, and lays the bar out again
 * when it is resized. The constructor installs the bar as event filter of its scene, so
 * eventFilter sees these events before the scene does. A return of true ends an event there, false
 * lets the scene handle it as well.
 */
#include <zyl/messagewindow/zyltab.h>

#include "itemanimation.h"
#include "tabgeometry.h"
#include <zyl/application/iimagepathresolver.h>
#include <zyl/gui/iguicore.h>

#include <QGraphicsItemAnimation>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsSvgItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTimeLine>

using namespace NTabGeometry;

namespace {

constexpr qreal kDemoScale = 0.1;
constexpr qreal kDemoHidden = -100;
constexpr qreal kDemoTop = 10;
constexpr qreal kDemoZ = 90000;

// A null or hidden item counts as not hit, so callers need no test of their own.
bool contains(QGraphicsItem const* a_item, QPointF a_scenePos)
{
    return a_item && a_item->isVisible() && a_item->contains(a_item->mapFromScene(a_scenePos));
}

} // namespace

bool CZylTab::eventFilter(QObject* a_object, QEvent* a_event)
{
    if (a_object != &m_scene)
        return QWidget::eventFilter(a_object, a_event);
    switch (a_event->type()) {
    case QEvent::GraphicsSceneWheel:
        // Accepted, so that the view does not scroll the bar either.
        a_event->accept();
        return true;
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
        handleMouse(a_event);
        return false;
    case QEvent::KeyPress:
        // The view hands Tab and Backtab to the scene a second time when
        // the scene ignores them: a key that did its work stops here.
        return handleKey(a_event);
    default:
        return QWidget::eventFilter(a_object, a_event);
    }
}

// The contact picture answers to the release, tabs and the history link to the press or double
// click. Since the caller returns false, the scene gets the event too.
void CZylTab::handleMouse(QEvent* a_event)
{
    auto* const mouse = static_cast<QGraphicsSceneMouseEvent*>(a_event);
    QPointF const at = mouse->scenePos();
    if (a_event->type() == QEvent::GraphicsSceneMouseRelease) {
        if (!contains(m_avatarGroup, at))
            return;
        if (mouse->button() == Qt::MiddleButton)
            playPictureAnimation();
        else if (m_current >= 0)
            m_guicore->openInfo(currentId());
        return;
    }
    int const index = getTabNumberByQPointF(at);
    if (index >= 0) {
        if (a_event->type() == QEvent::GraphicsSceneMouseDoubleClick || mouse->button() == Qt::MiddleButton)
            emit closeTab(m_tabs.at(index)->zylContact());
        else if (mouse->button() == Qt::LeftButton)
            setCurrentTabById(index);
    }
    // m_current is tested after the tab branch, because an answer to closeTab may have emptied the
    // bar by now.
    if (m_current >= 0 && contains(m_historyItem, at))
        emit historyClicked(currentId());
}

// The modifiers are tested as a mask, so Shift may be held as well: Qt reports Ctrl+Shift+Tab as
// Key_Backtab.
bool CZylTab::handleKey(QEvent* a_event)
{
    auto* const key = static_cast<QKeyEvent*>(a_event);
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Tab:
        emit nextTab();
        break;
    case Qt::Key_Backtab:
        emit prevTab();
        break;
    case Qt::Key_F4:
    case Qt::Key_W:
        emit closeCurrentTab();
        break;
    default:
        return false;
    }
    key->accept();
    return true;
}

void CZylTab::playPictureAnimation()
{
    // Item, time line and animation are made at the first call and reused later. The path keeps
    // the view width of that first call.
    if (!m_demoItem) {
        Ptr<IImagePathResolver const> const resolver = m_core->imagePathResolver();
        m_demoItem = new QGraphicsSvgItem(
            resolver ? resolver->guiPixmapPath(QStringLiteral("animation-demo.svg")) : QString());
        m_demoItem->setScale(kDemoScale);
        m_demoItem->setPos(kDemoHidden, kDemoHidden);
        m_demoItem->setZValue(kDemoZ);
        m_scene.addItem(m_demoItem);
        int const viewWidth = m_view->width();
        m_demoTimeLine = new QTimeLine(kDemoMs, this);
        m_demoTimeLine->setObjectName(QStringLiteral("demoTimeLine"));
        m_demoAnimation = newItemAnimation(m_demoItem, m_demoTimeLine, this);
        // In a view 480 wide the picture slides from x 480 to 240 until step 0.5, then rises to y
        // -100, out of sight.
        m_demoAnimation->setPosAt(0.0, QPointF(viewWidth, kDemoTop));
        m_demoAnimation->setPosAt(0.5, QPointF(viewWidth / 2, kDemoTop));
        m_demoAnimation->setPosAt(1.0, QPointF(viewWidth / 2, kDemoHidden));
    }
    // A call while the animation runs changes nothing; it does not begin again.
    if (m_demoTimeLine->state() != QTimeLine::Running)
        m_demoTimeLine->start();
}

void CZylTab::resizeEvent(QResizeEvent* a_event)
{
    // Without a tab there is nothing to lay out.
    if (m_current >= 0) {
        // Laying out first gives the tabs their lines for the new width, by which
        // setCurrentTabById decides whether the current tab has to move to the end.
        initTabWidth();
        int const current = m_current;
        // Without this reset setCurrentTabById would return at once for the same index. The full
        // run shortens the strip's texts anew and also emits currentChanged, so listeners hear it
        // on a resize too.
        m_current = -1;
        setCurrentTabById(current);
    }
    QWidget::resizeEvent(a_event);
}
