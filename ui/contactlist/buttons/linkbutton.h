#pragma once

#include <QFont>
#include <QPushButton>

// A flat text link of the contact list window: underlined Arial, bold while
// the mouse is over it.
class CLinkButton : public QPushButton
{
    Q_OBJECT
public:
    // Built without a parent; the layout that receives it adopts it.
    CLinkButton(QWidget* parent, QString const& text);

    // The room its text takes at the button's height in the bold of the
    // hovered link, so that the text shows whole either way.
    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* a_event) override;
    void leaveEvent(QEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;

private:
    // The link's font at the button's height.
    QFont paintFont(int a_weight) const;

    QFont m_font;
};
