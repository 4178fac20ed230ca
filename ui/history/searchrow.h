#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;

// The search row of the history windows: a line edit and a tool button
// whose face and the line's Enter run the search, and whose arrow opens a
// menu of the given entries.
struct SearchRow
{
    using Entries = QList<QPair<QString, std::function<void()>>>;

    SearchRow(
        QWidget* a_owner, QString const& a_buttonText, std::function<void()> const& a_search, Entries const& a_entries);

    QLineEdit* line;
    QToolButton* button;
    QHBoxLayout* layout;
};
