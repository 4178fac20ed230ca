#pragma once

#include <QColor>
#include <QHash>
#include <QMenu>

#include <functional>

class QAction;

// The menu of a colour button: no colour, the named colours and another
// colour from Qt's colour dialog. An invalid colour means no colour.
class CColorMenu : public QMenu
{
    Q_OBJECT
public:
    // Asks the user for another colour; an invalid answer is a cancel.
    using ColorDialog = std::function<QColor(QWidget* a_parent)>;

    explicit CColorMenu(QWidget* a_parent);

    void setNoColor(bool a_show);
    // Replaces Qt's modal colour dialog, for callers that answer themselves.
    void setColorDialog(ColorDialog a_dialog);

signals:
    void activated(QColor a_color);

protected slots:
    void noneActivated();
    void listActivated();
    void otherActivated();

private:
    QHash<QString, QColor> m_byName;
    QAction* m_noColor = nullptr;
    ColorDialog m_dialog;
};
