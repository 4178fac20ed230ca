/*
 * Gives a check box a caption that can wrap, by moving its text into a label beside it. wrapText
 * puts a row widget in the box's place in the parent's layout and fills it with the box and the
 * caption. The caption follows the box's enabled state through an event filter and passes clicks
 * back to it.
 */
#include <zyl/controls/wraptext.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>

namespace {

// The text of a check box beside it, enabled as the box is.
class CCheckBoxCaption : public QLabel
{
public:
    explicit CCheckBoxCaption(QCheckBox* a_box)
        : QLabel(a_box->text())
        , m_box(a_box)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(a_box->font());
        setToolTip(a_box->toolTip());
        setEnabled(a_box->isEnabled());
        a_box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override
    {
        if (a_watched == m_box && a_event->type() == QEvent::EnabledChange)
            setEnabled(m_box->isEnabled());
        return QLabel::eventFilter(a_watched, a_event);
    }
    void mouseReleaseEvent(QMouseEvent* a_event) override
    {
        // A release outside the caption does nothing, so a press can be called off by dragging
        // away.
        if (a_event->button() == Qt::LeftButton && rect().contains(a_event->pos()))
            m_box->click();
    }

private:
    QCheckBox* m_box;
};

} // namespace

namespace NControls {

void wrapText(QCheckBox* a_box)
{
    QWidget* const parent = a_box->parentWidget();
    QLayout* const layout = parent ? parent->layout() : nullptr;
    if (!layout || a_box->text().isEmpty())
        return;
    auto* const row = new QWidget(parent);
    auto* const rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // replaceWidget hands back the layout item of the replaced box, which now belongs to the
    // caller.
    delete layout->replaceWidget(a_box, row);
    // The caption copies the box's text, so it must be made before that text is cleared.
    auto* const caption = new CCheckBoxCaption(a_box);
    a_box->setText(QString());
    rowLayout->addWidget(a_box, 0, Qt::AlignTop);
    rowLayout->addWidget(caption, 1);
}

} // namespace NControls
