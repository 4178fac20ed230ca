/*
 * Shows one warning as a card that slides up over a gradient. setWarning builds the card, enlarges
 * the window if the text needs it and starts the slide on the same time line that drives the
 * window's fade. The pop-up closes on a mouse press or when its own timer fires, and closing
 * deletes it.
 */
#include <zyl/popup/warningpopup.h>

#include "popupshared.h"

#include "popupmessageitem.h"
#include <weftline/application/time_seam.h>
#include <weftline/reference/asserter.h>

#include <QRadialGradient>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kWarningLife { 18000 };
constexpr int kGradientRadius = 200;
QColor const kGradientEnd(254, 219, 219);

} // namespace

CWarningPopup::CWarningPopup(Ptr<IGuiCore> const& a_guiCore)
    : CPopupGraphicsWindow(a_guiCore)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(getSettingsWidth(), getSettingsHeight());
    setStartHeight(getSettingsHeight());
    QRadialGradient gradient(QPointF(0, 0), kGradientRadius);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, kGradientEnd);
    view()->setBackgroundBrush(gradient);
    auto* const life = new QTimer(this);
    ZYL_ASSERT(connect(life, SIGNAL(timeout()), this, SLOT(onLifeTimer())));
    // This timer ends the warning; the close signal of the card, which comes after half that time,
    // is not connected here.
    life->start(timeSeam::scaled(kWarningLife));
}

CWarningPopup::~CWarningPopup() = default;

QString CWarningPopup::id() const
{
    QString const warning = QStringLiteral("msgWarning");
    // The text is part of the id, so the pool drops a repeated warning but stacks a different one.
    // For this to work setWarning must run before the pop-up is added.
    return m_card ? warning + m_card->document()->toPlainText() : warning;
}

void CWarningPopup::setWarning(QString const& a_caption, QString const& a_text)
{
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->minimum());
    m_card = new CPopupMessageItem(getSettingsWidth());
    // Leaves a margin on both sides: a width of 300 gives 296 for the text.
    m_card->setTextWidth(getSettingsWidth() - 2 * NPopup::kCardMargin);
    m_card->setTimeLine(timeLine());
    scene()->addItem(m_card);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat normal;
    normal.setFontWeight(QFont::Normal);
    QTextCursor cursor(m_card->document());
    cursor.insertText(a_caption + QStringLiteral(": "), bold);
    cursor.insertText(a_text, normal);
    qreal const cardHeight = m_card->boundingRect().height();
    // Measured after the text is in. A window 100 high stays so for a card of 104, while a card of
    // 120.5 makes it 124.
    if (cardHeight > height() + 4)
        setFixedSize(getSettingsWidth(), int(4 + cardHeight));
    arrange();
}

void CWarningPopup::arrange()
{
    m_card->moveFrom(QPointF(NPopup::kCardMargin, startHeight()));
    m_card->moveTo(QPointF(NPopup::kCardMargin, NPopup::kCardMargin));
    startTimeLine();
}

void CWarningPopup::onLifeTimer()
{
    close();
}

bool CWarningPopup::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_watched == scene() && a_event->type() == QEvent::GraphicsSceneMousePress)
        close();
    // Goes past CPopupGraphicsWindow::eventFilter, so that class's hiding on mouse release does
    // not apply here.
    return CPopupWindow::eventFilter(a_watched, a_event);
}
