/*
 * Asks the user a question with a text, a row of buttons and an optional check box. A click on a
 * standard button runs a slot that settles the deferred handed out by createDefer, if there is
 * one, and then emits accepted, rejected or ignored. The window deletes itself on close, and its
 * destructor fails a deferred that is still open, so whoever waits on it also hears when the
 * question goes unanswered.
 */
#include <zyl/popup/questionpopup.h>

#include "popupshared.h"
#include <zyl/controls/plaintooltip.h>

#include <weftline/reference/asserter.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

struct ButtonKind
{
    QMessageBox::StandardButton kind;
    char const* caption;
    char const* slot;
};

// The order of the rows is the order of the buttons on screen. Captions are only marked for
// translation here; the constructor translates them with tr(). No and Cancel share one slot, so
// listeners cannot tell them apart.
ButtonKind const kButtonKinds[] = {
    { QMessageBox::Yes, QT_TRANSLATE_NOOP("CQuestionPopup", "Да"), SLOT(onAccepted()) },
    { QMessageBox::No, QT_TRANSLATE_NOOP("CQuestionPopup", "Нет"), SLOT(onRejected()) },
    { QMessageBox::Ignore, QT_TRANSLATE_NOOP("CQuestionPopup", "Игнорировать"), SLOT(onIgnored()) },
    { QMessageBox::Cancel, QT_TRANSLATE_NOOP("CQuestionPopup", "Отмена"), SLOT(onRejected()) },
};

} // namespace

CQuestionPopup::CQuestionPopup(QString const& a_caption, QString const& a_text, Ptr<IGuiCore> const& a_guiCore,
    PopupPosition a_position, QMessageBox::StandardButtons a_buttons, bool a_showCheckBox, bool a_closeOnClick)
    : CPopupWindow(a_guiCore, a_position, QString())
    , m_label(new QLabel(this))
    , m_buttonRow(new QHBoxLayout())
{
    setToolTip(zylPlainToolTip(a_caption));
    setWindowTitle(a_caption);
    setAttribute(Qt::WA_DeleteOnClose);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(a_text);
    m_label->setWordWrap(true);
    gridLayout()->addWidget(m_label, 0, 0, 1, 2);
    gridLayout()->addLayout(m_buttonRow, 2, 0, 1, 2, Qt::AlignHCenter | Qt::AlignVCenter);
    for (ButtonKind const& button : kButtonKinds) {
        if (!a_buttons.testFlag(button.kind))
            continue;
        addButton(button.kind, button.slot, a_closeOnClick)->setText(tr(button.caption));
    }
    if (a_showCheckBox) {
        m_dontAsk = new QCheckBox(tr("Больше не спрашивать"), this);
        gridLayout()->addWidget(m_dontAsk, 5, 0);
    }
    // Comes last because it measures the layout, which must already hold every widget.
    present();
}

CQuestionPopup::~CQuestionPopup()
{
    failOpenDeferred();
}

QString CQuestionPopup::id() const
{
    // CPopupWindowsPool::findLike exempts this very string, which lets several questions stay open
    // together. If the two strings differed, a second question would be closed as a duplicate.
    return QStringLiteral("anyQuestion");
}

Ptr<defer::defer_base> CQuestionPopup::createDefer()
{
    m_deferred = _new_ptr(new defer::defer_base);
    return m_deferred;
}

void CQuestionPopup::setMessage(QString const& a_text, Qt::TextFormat a_format)
{
    m_label->setTextFormat(a_format);
    m_label->setText(a_text);
    fitToContents();
}

QString CQuestionPopup::questionText() const
{
    return m_label->text();
}

Qt::TextFormat CQuestionPopup::questionFormat() const
{
    return m_label->textFormat();
}

QPushButton* CQuestionPopup::getButton(QMessageBox::StandardButton a_kind) const
{
    // Null for a kind that was not added.
    return m_buttons.value(a_kind);
}

QPushButton* CQuestionPopup::addButton(QMessageBox::StandardButton a_kind, char const* a_slot, bool a_closeOnClick)
{
    auto* const button = new QPushButton(this);
    ZYL_ASSERT(connect(button, SIGNAL(clicked()), this, a_slot));
    // Slots run in the order of their connection, so the answer is handled before the window
    // closes.
    if (a_closeOnClick)
        ZYL_ASSERT(connect(button, SIGNAL(clicked()), this, SLOT(close())));
    m_buttons.insert(a_kind, button);
    m_buttonRow->addWidget(button);
    return button;
}

bool CQuestionPopup::dontAskAgain() const
{
    return m_dontAsk && m_dontAsk->isChecked();
}

void CQuestionPopup::onAccepted()
{
    // A deferred that already succeeded or failed is left alone, so a second click cannot settle
    // it again, though the signal still goes out.
    if (m_deferred && !m_deferred->m_success && !m_deferred->m_error)
        m_deferred->done();
    emit accepted();
}

void CQuestionPopup::onRejected()
{
    failOpenDeferred();
    emit rejected();
}

void CQuestionPopup::onIgnored()
{
    failOpenDeferred();
    emit ignored();
}

void CQuestionPopup::failOpenDeferred()
{
    if (m_deferred && !m_deferred->m_success && !m_deferred->m_error)
        m_deferred->error();
}

void CQuestionPopup::updateStep(qreal a_step)
{
    // The cap is fixed here and does not follow the transparency setting that the base class uses.
    if (opacityFollowsTimeLine())
        setWindowOpacity(std::min(a_step, NPopup::kAnswerOpacity));
}
