/*
 * Paints column 0 of a view as a bare, left-aligned icon and leaves the other columns to
 * QItemDelegate.
 */
#include "smilesitemdelegate.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>

CSmilesItemDelegate::CSmilesItemDelegate(QObject* a_parent)
    : QItemDelegate(a_parent)
{
}

void CSmilesItemDelegate::paint(
    QPainter* a_painter, QStyleOptionViewItem const& a_option, QModelIndex const& a_index) const
{
    if (a_index.column() != 0) {
        QItemDelegate::paint(a_painter, a_option, a_index);
        return;
    }
    // An index without a model, or a decoration that is no icon, ends as an empty QIcon, which
    // paints nothing.
    QVariant const decoration = a_index.model() ? a_index.data(Qt::DecorationRole) : QVariant();
    QIcon const icon = decoration.canConvert<QIcon>() ? decoration.value<QIcon>() : QIcon();
    QIcon::Mode const mode = a_option.state & QStyle::State_Selected ? QIcon::Selected : QIcon::Normal;
    icon.paint(a_painter, a_option.rect, Qt::AlignLeft, mode, QIcon::Off);
}
