/*
 * Shows a tool tip as a borderless label that places itself near the cursor and destroys itself
 * once dismissed. The constructor styles and sizes the label, then shows it through showText,
 * while an event filter on the whole application watches for input. A click, key press, wheel turn
 * or leaving the tip area calls hideTip, which hides the label at once and starts a timer. When
 * that timer fires, the label drops the filter, announces its end and is deleted.
 */
#include <zyl/controls/tiplabel.h>

#include <weftline/application/time_seam.h>
#include <zyl/controls/workarea.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimerEvent>
#include <QToolTip>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kDeleteDelay { 250 };

} // namespace

CTipLabel::CTipLabel(QString const& a_text, QWidget* a_parent, QPoint const& a_globalPosition)
    : QLabel(a_parent, Qt::ToolTip)
{
    // Polishing comes first so that the style's font and metrics are in force before anything is
    // measured. Margin, indent and word wrap must likewise be set before setText, which computes
    // the size from them.
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    setWordWrap(Qt::mightBeRichText(a_text));
    setText(a_text);
    qApp->installEventFilter(this);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setPalette(QToolTip::palette());
    showText(a_globalPosition);
}

void CTipLabel::setText(QString const& a_text)
{
    QLabel::setText(a_text);
    QFontMetrics const metrics(font());
    // A font with descent 2 and ascent 11 or more gets one more pixel of height in the branch
    // without a document.
    int const extra = metrics.descent() == 2 && metrics.ascent() >= 11 ? 1 : 0;
    auto const* document = findChild<QTextDocument*>();
    if (!document) {
        QSize const hint = sizeHint();
        resize(hint.width() + 1, hint.height() + extra);
        return;
    }
    // The document's ideal width decides here: 120.6 with margin 3 and indent 1 gives 120 + 1 + 6
    // + 1 = 128, and the height follows from that.
    int const width = int(document->idealWidth()) + 1 + 2 * margin() + indent();
    resize(width, heightForWidth(width));
}

void CTipLabel::setTipRect(QWidget* a_widget, QRect const& a_area)
{
    // A null widget leaves the previous widget and area in force.
    if (!a_widget)
        return;
    m_tipWidget = a_widget;
    m_tipArea = a_area;
}

void CTipLabel::showText(QPoint const& a_globalPosition)
{
    QRect const screen = NControls::workArea();
    int const w = width();
    int const h = height();
    int const right = screen.right() + 1;
    int const bottom = screen.bottom() + 1;
    int x = a_globalPosition.x() + 2;
    int y = a_globalPosition.y() + 16;
    if (x + w > right)
        x = a_globalPosition.x() - 2 - w;
    // Flips the tip above the cursor, its lower edge 8 pixels over it: with bottom 1040, cursor y
    // 1030 and height 20, 1046 would overflow, so y becomes 1002.
    if (y + h > bottom)
        y = a_globalPosition.y() + 16 - 24 - h;
    if (y < screen.top())
        y = screen.top();
    if (x + w > right)
        x = right - w;
    // The left edge is checked after the right one, so a tip wider than the screen keeps its start
    // visible.
    if (x < screen.left())
        x = screen.left();
    if (y + h > bottom)
        y = bottom - h;
    move(x, y);
    show();
}

void CTipLabel::hideTip()
{
    hide();
    // Input that arrives before the timer fires comes here again and restarts the delay.
    m_hideTimer.start(int(timeSeam::scaled(kDeleteDelay).count()), this);
}

bool CTipLabel::eventFilter(QObject* a_watched, QEvent* a_event)
{
    switch (a_event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        hideTip();
        break;
    case QEvent::MouseMove:
        // The area is in the coordinates of the tip's widget, as is the event position, so only
        // moves over that very widget are compared. A null area turns the test off.
        if (a_watched == m_tipWidget && !m_tipArea.isNull()
            && !m_tipArea.contains(static_cast<QMouseEvent*>(a_event)->pos()))
            hideTip();
        break;
    default:
        break;
    }
    // Returning false lets the input that hides the tip still reach its target.
    return false;
}

void CTipLabel::timerEvent(QTimerEvent* a_event)
{
    if (a_event->timerId() != m_hideTimer.timerId())
        return;
    m_hideTimer.stop();
    qApp->removeEventFilter(this);
    emit beforeDeleteSignal();
    deleteLater();
}

void CTipLabel::paintEvent(QPaintEvent* a_event)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    // The painter must end before QLabel opens its own on the same widget.
    painter.end();
    QLabel::paintEvent(a_event);
}
