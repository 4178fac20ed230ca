/*
 * Shows a graphics scene edge to edge in a frameless pop-up that appears without taking the focus.
 * The window filters its scene's events: releasing a mouse button over the scene hides the pop-up,
 * and the hide event of CPopupWindow then emits beforeClose.
 */
#include <zyl/popup/popupgraphicswindow.h>

#include <QGridLayout>

CPopupGraphicsWindow::CPopupGraphicsWindow(Ptr<IGuiCore> const& a_guiCore)
    : CPopupWindow(a_guiCore, RightBottom, QString())
{
    gridLayout()->setContentsMargins(0, 0, 0, 0);
    // Replaces the whole set of flags that CPopupWindow chose for RightBottom; it does not add to
    // them.
    setWindowFlags(Qt::ToolTip);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_view.setScene(&m_scene);
    m_view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    m_view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view.setFrameShape(QFrame::NoFrame);
    gridLayout()->addWidget(&m_view, 1, 0, 1, 3);
    m_scene.installEventFilter(this);
    m_startHeight = getSettingsHeight();
}

CPopupGraphicsWindow::~CPopupGraphicsWindow()
{
    m_scene.removeEventFilter(this);
}

bool CPopupGraphicsWindow::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_watched == &m_scene && a_event->type() == QEvent::GraphicsSceneMouseRelease)
        hide();
    return CPopupWindow::eventFilter(a_watched, a_event);
}
