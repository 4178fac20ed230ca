#pragma once

#include <QDialog>

class QCalendarWidget;
class QDialogButtonBox;

// The dialog that picks a custom period of the history viewer: the first
// and the last day, the first never after the last.
class CHistoryCalendar : public QDialog
{
    Q_OBJECT
public:
    CHistoryCalendar(QWidget* a_parent, Qt::WindowFlags a_flags = Qt::WindowFlags());

    QCalendarWidget* from() const { return m_from; }
    QCalendarWidget* to() const { return m_to; }

private slots:
    void fromOrToChanged();

private:
    QCalendarWidget* m_from;
    QCalendarWidget* m_to;
    QDialogButtonBox* m_buttonBox;
};
