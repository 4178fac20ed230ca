#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>

#include <functional>

class QWidget;

// The windows pop-ups must leave free: the contact list, whose header and
// buttons a pop-up would take the clicks of, and any modal dialog, which
// waits for the user's answer. Tells when one of them comes, moves,
// changes its size or goes.
class CWindowsInTheWay : public QObject
{
    Q_OBJECT
public:
    // The contact list's window, null while there is none.
    using ListWindow = std::function<QWidget*()>;

    CWindowsInTheWay(ListWindow a_list, QObject* a_parent);

    // Their frames as they stand on the screen now.
    QList<QRect> frames() const;

signals:
    // Once for the changes of one turn of the event loop.
    void changed();

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private:
    bool isInTheWay(QWidget const* a_window) const;
    void tellChange();

    ListWindow m_list;
    // Shown but not yet painted: the window manager may still be adding
    // its frame, which moves nothing but makes the window larger.
    QSet<QWidget const*> m_awaitingFrame;
    bool m_changePending = false;
};
