#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The faults a user sees in a window laid out with the real fonts: a label
// or button whose text does not fit the room it has, and two sibling
// widgets that lie over each other. One line each, naming the widget and
// its text; empty when nothing is cut or overlaps.
QStringList layoutFaults(QWidget const* a_window);

// Saves the window's picture as pictures/<name>.png in the test's working
// folder, for a look; false when it cannot be saved.
bool savePicture(QWidget* a_window, QString const& a_name);
