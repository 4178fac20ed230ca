/*
 * Collects typing into one filter signal after a pause and paints the line itself while the edit
 * field is hidden. A mouse release shows and focuses the field; each user edit restarts a single
 * timer, and its expiry emits the text. Return, Escape or loss of focus hide the field again, and
 * the painted line then shows the text it still holds. The field's text is the only copy of the
 * filter, shared by painting, the timer and filter().
 */
#include "filtereditor.h"

#include <weftline/application/time_seam.h>
#include <weftline/reference/asserter.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kFilterMargin = 5;
QColor const kFilterBackground(200, 200, 200);

} // namespace

CFilterEditor::CFilterEditor(QWidget* a_parent, Ptr<IZylCore> a_core)
    : QWidget(a_parent)
    , CWrapperPtr(a_core)
    , m_lineEdit(new QLineEdit(this))
{
    auto* const layout = new QGridLayout(this);
    layout->setContentsMargins(kFilterMargin, kFilterMargin, kFilterMargin, kFilterMargin);
    layout->setSpacing(0);
    layout->addWidget(m_lineEdit, 0, 0);
    m_lineEdit->setFrame(false);
    m_lineEdit->setFocusPolicy(Qt::StrongFocus);
    m_lineEdit->installEventFilter(this);
    // Hidden explicitly, so showing the parent does not bring the field up with it.
    m_lineEdit->hide();
    ZYL_ASSERT(connect(m_lineEdit, &QLineEdit::textEdited, this, &CFilterEditor::onTextEdited));
}

QString CFilterEditor::filter() const
{
    return m_lineEdit ? m_lineEdit->text() : QString();
}

QSize CFilterEditor::sizeHint() const
{
    // No width of its own: the layout decides that. At 30 px high, the 5 px margins leave 20 px
    // for the field.
    return QSize(0, 30);
}

// Each edit replaces the running timer; -1 means none is running. With the 500 ms delay unscaled,
// keys at 0, 300 and 700 ms give one signal, at 1200 ms.
void CFilterEditor::onTextEdited(QString)
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = startTimer(timeSeam::scaled(kFilterDelay));
}

void CFilterEditor::timerEvent(QTimerEvent* a_event)
{
    if (a_event->timerId() != m_timerId) {
        QWidget::timerEvent(a_event);
        return;
    }
    // Qt timers repeat, so this one is killed to fire once. The id is reset before the signal,
    // leaving the state clean for the receivers.
    killTimer(m_timerId);
    m_timerId = -1;
    emit needRefreshFilter(m_lineEdit->text());
}

bool CFilterEditor::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_watched != m_lineEdit)
        return QWidget::eventFilter(a_watched, a_event);
    // Hiding on focus loss or Return does not touch the timer, so text typed just before is still
    // applied when it expires.
    if (a_event->type() == QEvent::FocusOut) {
        m_lineEdit->hide();
    } else if (a_event->type() == QEvent::KeyPress) {
        int const key = static_cast<QKeyEvent*>(a_event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_lineEdit->hide();
        } else if (key == Qt::Key_Escape) {
            // clear() does not raise textEdited, which reports user edits only, so the signal is
            // sent by hand here and without the delay.
            m_lineEdit->clear();
            m_lineEdit->hide();
            emit needRefreshFilter(m_lineEdit->text());
        }
    }
    return false;
}

void CFilterEditor::mouseReleaseEvent(QMouseEvent* a_event)
{
    QWidget::mouseReleaseEvent(a_event);
    m_lineEdit->show();
    m_lineEdit->setFocus();
}

void CFilterEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(QBrush(kFilterBackground), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kFilterBackground);
    // The 1 px pen adds one column and one row, so a corner at width() - 2 fills the widget to its
    // edge.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(3, 3), QPoint(width() - 4, height() - 4)));
    QFont font(QStringLiteral("Arial"));
    // Half the height inside the frame: 12 px text for a height of 30. The floor of 1 is there
    // because Qt rejects a pixel size of zero or less.
    font.setPixelSize(qMax(1, (height() - 6) / 2));
    painter.setFont(font);
    QString const text
        = m_lineEdit->text().isEmpty() ? QCoreApplication::translate("QObject", "Введите имя") : m_lineEdit->text();
    painter.drawText(QRect(QPoint(6, 3), QPoint(width() - 1, height() - 4)), Qt::AlignLeft | Qt::AlignVCenter, text);
}
