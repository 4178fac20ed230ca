#pragma once

#include <QItemDelegate>

// Draws a smile of the preview as its icon alone: no background, highlight,
// focus frame or text; a selected smile in the icon's selected mode.
class CSmilesItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit CSmilesItemDelegate(QObject* a_parent);

    void paint(QPainter* a_painter, QStyleOptionViewItem const& a_option, QModelIndex const& a_index) const override;
};
