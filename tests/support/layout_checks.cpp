#include "layout_checks.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {

QString nameOf(QWidget const* a_widget, QString const& a_text)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(a_widget->metaObject()->className()), a_widget->objectName(), a_text);
}

// The text a widget shows, and whether it fits the widget's room.
bool fits(QWidget const* a_widget, QString* a_text)
{
    if (auto const* label = qobject_cast<QLabel const*>(a_widget)) {
        *a_text = label->text();
        if (a_text->isEmpty())
            return true;
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        QSize const wanted = label->sizeHint();
        return wanted.width() <= label->width() && wanted.height() <= label->height();
    }
    if (auto const* button = qobject_cast<QAbstractButton const*>(a_widget)) {
        *a_text = button->text();
        return a_text->isEmpty() || button->sizeHint().width() <= button->width();
    }
    return true;
}

// Whether the widget's whole width shows through its parents: a page wider
// than its scroll area hides the ends of its lines. A page may scroll
// down; lines do not scroll sideways.
bool unclipped(QWidget const* a_widget, QWidget const* a_window)
{
    int left = 0;
    int right = a_widget->width() - 1;
    QWidget const* inner = a_widget;
    for (QWidget const* outer = a_widget->parentWidget(); outer && inner != a_window;
         inner = outer, outer = outer->parentWidget()) {
        left = qMax(left + inner->x(), 0);
        right = qMin(right + inner->x(), outer->width() - 1);
    }
    return right - left + 1 == a_widget->width();
}

// The top-level items of a graphics view that does not scroll sideways and
// that reach past either side of its viewport: their ends are never seen.
QStringList cutAtTheSides(QGraphicsView const* a_view)
{
    QStringList cut;
    if (a_view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || !a_view->scene())
        return cut;
    qreal const width = a_view->viewport()->width();
    for (QGraphicsItem const* item : a_view->scene()->items()) {
        if (item->parentItem() || !item->isVisible())
            continue;
        QRectF const placed = a_view->viewportTransform().mapRect(item->sceneBoundingRect());
        // A pen's outline may reach a pixel past the shape it draws.
        if (placed.isEmpty() || (placed.left() >= -1 && placed.right() <= width + 1))
            continue;
        cut.append(QStringLiteral("cut at the side: %1 in %2 shows %3..%4 of an item in a viewport %5 wide")
                       .arg(QString::fromLatin1(a_view->metaObject()->className()), a_view->objectName())
                       .arg(placed.left())
                       .arg(placed.right())
                       .arg(width));
    }
    return cut;
}

bool shown(QWidget const* a_widget, QWidget const* a_window)
{
    return a_widget->isVisibleTo(a_window) && !a_widget->isWindow();
}

} // namespace

QStringList layoutFaults(QWidget const* a_window)
{
    QStringList faults;
    QList<QWidget*> const widgets = a_window->findChildren<QWidget*>();
    for (QWidget const* widget : widgets) {
        if (!shown(widget, a_window))
            continue;
        QString text;
        if (!fits(widget, &text))
            faults.append(QStringLiteral("cut: %1 in %2x%3")
                              .arg(nameOf(widget, text))
                              .arg(widget->width())
                              .arg(widget->height()));
        else if (!text.isEmpty() && !unclipped(widget, a_window))
            faults.append(QStringLiteral("hidden in part by a parent: %1").arg(nameOf(widget, text)));
        if (auto const* view = qobject_cast<QGraphicsView const*>(widget))
            faults.append(cutAtTheSides(view));
    }
    for (QWidget const* parent : widgets + QList<QWidget*> { const_cast<QWidget*>(a_window) }) {
        // A scroll area's parts are laid out by Qt itself.
        if (!shown(parent, a_window) && parent != a_window)
            continue;
        if (qobject_cast<QAbstractScrollArea const*>(parent))
            continue;
        QList<QWidget*> const children = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j) {
                QWidget const* const one = children[i];
                QWidget const* const other = children[j];
                if (shown(one, a_window) && shown(other, a_window) && one->geometry().intersects(other->geometry()))
                    faults.append(QStringLiteral("overlap: %1 and %2")
                                      .arg(nameOf(one, one->objectName()), nameOf(other, other->objectName())));
            }
    }
    return faults;
}

bool savePicture(QWidget* a_window, QString const& a_name)
{
    QDir const folder(QDir::current().absoluteFilePath(QStringLiteral("pictures")));
    return folder.mkpath(QStringLiteral(".")) && a_window->grab().save(folder.absoluteFilePath(a_name + ".png"));
}
