#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QRect>

// A floating hint in tool-tip style. It stays until the user clicks, types,
// scrolls or leaves the tip area, and deletes itself shortly after.
class CTipLabel : public QLabel
{
    Q_OBJECT
public:
    CTipLabel(QString const& a_text, QWidget* a_parent, QPoint const& a_globalPosition);

    void setText(QString const& a_text);
    // Mouse moves over the widget outside the area (in its coordinates)
    // hide the tip; a null widget changes nothing.
    void setTipRect(QWidget* a_widget, QRect const& a_area);
    void showText(QPoint const& a_globalPosition);
    void hideTip();

signals:
    // Just before the label goes; owners that keep a pointer forget it.
    void beforeDeleteSignal();

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;
    void timerEvent(QTimerEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;

private:
    QBasicTimer m_hideTimer;
    QPointer<QWidget> m_tipWidget;
    QRect m_tipArea;
};
