/*
 * Paints a row of animated smiles on a tool button and turns a press on one into clicked().
 * paintEvent() records in m_drawn the rectangle and name of each smile it draws, and the mouse
 * handlers look points up in that list, so they match the last paint. A timer asks for repaints to
 * advance the frames. Presses elsewhere go on to the tool button, whose menu is the picker, and
 * the picker's choice comes out through the same signal.
 */
#include "smilebutton.h"

#include "ismile_set.h"
#include "smilepicker.h"
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/zylstyle.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/kernel/izylcore.h>

#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

namespace {

constexpr int kVerticalMargin = 4;
constexpr int kWidthBesideSmile = 30;
constexpr int kFirstSmileX = 2;
constexpr int kSmileTop = 2;
constexpr int kSmileGap = 5;
// Room kept free on the right for the menu arrow.
constexpr int kArrowRoom = 9;

} // namespace

CSmileButton::CSmileButton(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent)
    : QToolButton(a_parent)
    , m_plugin(a_plugin)
{
    ISmileSet* const smiles = smileSet();
    setPopupMode(QToolButton::MenuButtonPopup);
    // The picker has no parent and setMenu() takes no ownership, so the unique_ptr alone deletes
    // it.
    m_picker = std::make_unique<CSmileSelectWidget>(m_plugin, nullptr);
    setMenu(m_picker.get());
    if (smiles) {
        QSize const largest = smiles->maximumSize();
        setFixedHeight(largest.height() + kVerticalMargin);
        setMinimumWidth(largest.width() + kWidthBesideSmile);
    }
    ZYL_ASSERT(connect(m_picker.get(), &CSmileSelectWidget::clicked, this, &CSmileButton::clicked));
    setMouseTracking(true);
    ZYL_ASSERT(connect(&m_timer, &QTimer::timeout, this, &CSmileButton::onTimer));
    m_timer.start(CSmileSelectWidget::kRepaintMs);
    // setStyle() takes no ownership either; the button, as parent, deletes the style.
    auto* const style = new CZylStyle;
    style->setParent(this);
    setStyle(style);
}

// Defined here, where CSmileSelectWidget is complete, as the unique_ptr needs that to delete it.
CSmileButton::~CSmileButton() = default;

void CSmileButton::mousePressEvent(QMouseEvent* a_event)
{
    for (QPair<QRect, QString> const& drawn : qAsConst(m_drawn)) {
        if (drawn.first.contains(a_event->pos())) {
            emit clicked(drawn.second);
            a_event->accept();
            return;
        }
    }
    m_picker->move(a_event->globalPos());
    QToolButton::mousePressEvent(a_event);
}

void CSmileButton::mouseMoveEvent(QMouseEvent* a_event)
{
    QString hovered;
    for (QPair<QRect, QString> const& drawn : qAsConst(m_drawn)) {
        if (drawn.first.contains(a_event->pos()))
            hovered = drawn.second;
    }
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    repaint();
}

void CSmileButton::paintEvent(QPaintEvent* a_event)
{
    ISmileSet* const smiles = smileSet();
    if (!smiles)
        return;
    m_drawn.clear();
    QToolButton::paintEvent(a_event);
    QPainter painter(this);
    int x = kFirstSmileX;
    for (int id = 0; id < smiles->count(); ++id) {
        QPixmap const frame = smiles->smileById(id)->currentPixmap();
        // A 16-pixel frame in a 24-pixel button gives y = (24 - 4 - 16) / 2 = 2; it is drawn at 4,
        // with 4 pixels left below.
        int const y = (height() - kVerticalMargin - frame.height()) / 2;
        // With a width of 100 and 20-pixel frames, smiles start at 2, 27 and 52; a fourth at 77
        // would need 77 + 20 + 9 = 106, past 99.
        if (x + frame.width() + kArrowRoom > width() - 1)
            break;
        painter.drawPixmap(x, y + kSmileTop, frame);
        m_drawn.append(qMakePair(QRect(x, y + kSmileTop, frame.width(), frame.height()), smiles->smileName(id)));
        x += frame.width() + kSmileGap;
    }
}

void CSmileButton::onTimer()
{
    update();
}

ISmileSet* CSmileButton::smileSet() const
{
    Ptr<IZylCore> const pCore = m_plugin ? m_plugin->core() : Ptr<IZylCore>();
    ZYL_ASSERT(pCore);
    Ptr<IZylApplication> const application = pCore->application();
    Ptr<IGuiCore> const gui = application ? application->guiCore() : Ptr<IGuiCore>();
    return gui ? gui->getSmileSet() : nullptr;
}
