#pragma once

#include <QColor>
#include <QMenu>

// The system's context menu: slightly transparent, rounded, with a coloured
// stripe down its left edge.
class CZylMenu : public QMenu
{
    Q_OBJECT
public:
    explicit CZylMenu(QWidget* a_parent = nullptr, bool a_deleteOnClose = true);

    virtual void setStripeWidth(int a_width);
    virtual void setStripeColor(QColor const& a_color);

    int stripeWidth() const { return m_stripeWidth; }
    QColor stripeColor() const { return m_stripeColor; }

    // The roundness of the corners for a size, in percent of half a side.
    static QSize roundnessFor(QSize const& a_size);

protected:
    void paintEvent(QPaintEvent* a_event) override;
    void resizeEvent(QResizeEvent* a_event) override;

private:
    int m_stripeWidth = 10;
    QColor m_stripeColor { 99, 99, 99 };
};
