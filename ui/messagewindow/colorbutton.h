#pragma once

#include <QColor>
#include <QPixmap>
#include <QToolButton>

class CColorMenu;

// A colour chooser: the icon shows the chosen colour as a bar (a cross for
// no colour) under an optional picture; the menu offers other colours.
class CColorButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CColorButton(QWidget* a_parent);

    QColor color() const { return m_color; }
    CColorMenu* colorMenu() const { return m_menu; }
    void setNoColor(bool a_show);
    void setPixmap(QPixmap const& a_pixmap);
    void setupIcon();

signals:
    void selected(QColor a_color);

public slots:
    void setColor(QColor a_color);

protected slots:
    void buttonClicked();
    void menuColor(QColor a_color);

private:
    QColor m_color;
    CColorMenu* m_menu = nullptr;
    QPixmap m_pixmap;
};
