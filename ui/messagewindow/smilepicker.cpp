/*
 * Lays the smiles out as a grid of equal cells sized by the largest one, reports a pressed smile's
 * name through clicked() and then hides. idAt() maps a point to an index and idRect() an index to
 * its cell, so a change to the grid must be made in both and in the constructor's size. A timer
 * drives the animation, and each paint ends by pulling the pop-up back from beyond the right and
 * bottom screen edges.
 */
#include "smilepicker.h"

#include "ismile_set.h"
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>

#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace {

constexpr int kColumns = 8;
char const kHoverPicture[] = "smile2.png";

} // namespace

CSmileSelectWidget::CSmileSelectWidget(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent)
    : QMenu(a_parent)
    , m_columns(kColumns)
    , m_plugin(a_plugin)
{
    setMouseTracking(true);
    QPalette colours = palette();
    colours.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    setPalette(colours);
    // Without a smile set the cell size stays -1, which idAt() and paintEvent() take to mean there
    // is no grid.
    if (ISmileSet* const smiles = smileSet()) {
        QSize const cell = smiles->maximumSize();
        m_cellWidth = cell.width();
        m_cellHeight = cell.height();
        // Rounds up: 17 smiles give (17 + 7) / 8 = 3 rows. With 20-pixel cells the picker is then
        // 21 * 8 + 1 = 169 wide and 3 * 21 + 1 = 64 high.
        m_rows = (smiles->count() + m_columns - 1) / m_columns;
        setFixedSize((m_cellWidth + 1) * m_columns + 1, m_rows * (m_cellHeight + 1) + 1);
    }
    ZYL_ASSERT(connect(&m_timer, &QTimer::timeout, this, &CSmileSelectWidget::onTimer));
    m_timer.start(kRepaintMs);
    update();
}

int CSmileSelectWidget::idAt(QPoint const& a_point) const
{
    ISmileSet* const smiles = smileSet();
    // The check on m_cellWidth also keeps the division below from a zero divisor, since -1 + 1 is
    // 0.
    if (!smiles || m_cellWidth < 0 || a_point.x() < 1 || a_point.y() < 1 || a_point.x() >= width() - 1
        || a_point.y() >= height() - 1)
        return -1;
    // With 20-pixel cells, point (50, 30) is in column 50 / 21 = 2 and row 30 / 21 = 1, so its
    // index is 8 * 1 + 2 = 10. The gap left of and above a cell counts as part of it.
    int const column = a_point.x() / (m_cellWidth + 1);
    int const id = m_columns * (a_point.y() / (m_cellHeight + 1)) + column;
    return column < m_columns && id < smiles->count() ? id : -1;
}

QRect CSmileSelectWidget::idRect(int a_id) const
{
    ISmileSet* const smiles = smileSet();
    if (!smiles || a_id < 0 || a_id >= smiles->count())
        return QRect();
    return QRect((a_id % m_columns) * (m_cellWidth + 1) + 1, (a_id / m_columns) * (m_cellHeight + 1) + 1, m_cellWidth,
        m_cellHeight);
}

void CSmileSelectWidget::mousePressEvent(QMouseEvent* a_event)
{
    int const id = idAt(a_event->pos());
    if (id < 0) {
        QMenu::mousePressEvent(a_event);
        return;
    }
    // An index of 0 or more means idAt() found a smile set, so the pointer is not tested again.
    emit clicked(smileSet()->smileName(id));
    a_event->accept();
    hide();
}

void CSmileSelectWidget::mouseMoveEvent(QMouseEvent* a_event)
{
    int const id = idAt(a_event->pos());
    if (id == m_hovered)
        return;
    m_hovered = id;
    repaint();
    ISmileSet* const smiles = smileSet();
    QString const name = smiles && id >= 0 ? smiles->smileName(id) : QString();
    // For -1 the name is empty, and showText() with an empty text hides the tip.
    QToolTip::showText(mapToGlobal(idRect(id).center()), name, this);
}

void CSmileSelectWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QPixmap const hover = hoverPicture();
    for (int id = 0;; ++id) {
        Ptr<IGuiCore> const pGuiCore = m_plugin ? m_plugin->guiCore() : Ptr<IGuiCore>();
        ZYL_ASSERT(pGuiCore);
        ISmileSet* const smiles = pGuiCore->getSmileSet();
        if (!smiles || id >= smiles->count() || m_cellWidth < 0)
            break;
        QRect const cell = idRect(id);
        if (id == m_hovered)
            painter.drawPixmap(cell.topLeft(), hover);
        QPixmap const frame = smiles->smileById(id)->currentPixmap();
        painter.drawPixmap(
            cell.x() + (m_cellWidth - frame.width()) / 2, cell.y() + (m_cellHeight - frame.height()) / 2, frame);
    }
    painter.end();
    keepOnScreen();
}

void CSmileSelectWidget::onTimer()
{
    update();
}

ISmileSet* CSmileSelectWidget::smileSet() const
{
    Ptr<IGuiCore> const gui = m_plugin ? m_plugin->guiCore() : Ptr<IGuiCore>();
    return gui ? gui->getSmileSet() : nullptr;
}

QPixmap CSmileSelectWidget::hoverPicture() const
{
    Ptr<IZylCore> const core = m_plugin ? m_plugin->core() : Ptr<IZylCore>();
    Ptr<IImagePathResolver const> const paths = core ? core->imagePathResolver() : Ptr<IImagePathResolver const>();
    Ptr<IImageRepository> const images = core ? core->imageRepository() : Ptr<IImageRepository>();
    if (!paths || !images)
        return QPixmap();
    return images->pixmap(paths->guiPixmapPath(QString::fromLatin1(kHoverPicture)));
}

void CSmileSelectWidget::keepOnScreen()
{
    QScreen const* const screen = this->screen();
    if (!screen)
        return;
    QRect const desktop = screen->geometry();
    QPoint place = pos();
    // On a screen 1080 high, a 64-high picker at y 1050 would end at 1114, so it moves up to 1016.
    if (place.y() + height() > desktop.y() + desktop.height())
        place.setY(desktop.y() + desktop.height() - height());
    if (place.x() + width() > desktop.x() + desktop.width())
        place.setX(desktop.x() + desktop.width() - width());
    if (place != pos())
        move(place);
}
