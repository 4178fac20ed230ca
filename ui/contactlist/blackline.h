#pragma once

#include <QWidget>

// The one-pixel black rule between the window's header and its tree.
class CBlackLine : public QWidget
{
    Q_OBJECT
public:
    explicit CBlackLine(QWidget* a_parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* a_event) override;
};
