#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QMenu>
#include <QTimer>

class ISmileSet;

// The smile picker: a pop-up grid of every smile of the current set, eight
// to a row with a one-pixel white gap around each cell, animated while open.
class CSmileSelectWidget : public QMenu
{
    Q_OBJECT
public:
    // Smiles animate at this repaint period, in milliseconds.
    static constexpr int kRepaintMs = 100;

    CSmileSelectWidget(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent);

    // The smile at a point of the picker; -1 on the outer border, on an empty
    // cell and without a smile set.
    int idAt(QPoint const& a_point) const;
    // A null rectangle for an index that names no smile.
    QRect idRect(int a_id) const;

signals:
    void clicked(QString a_smile);

protected:
    void mousePressEvent(QMouseEvent* a_event) override;
    void mouseMoveEvent(QMouseEvent* a_event) override;
    void paintEvent(QPaintEvent* a_event) override;

private slots:
    void onTimer();

private:
    ISmileSet* smileSet() const;
    QPixmap hoverPicture() const;
    void keepOnScreen();

    int m_rows = 0;
    int m_columns;
    int m_cellWidth = -1;
    int m_cellHeight = -1;
    int m_hovered = -1;
    Ptr<IGuiPlugin> m_plugin;
    QTimer m_timer;
};
