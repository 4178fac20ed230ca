#pragma once

#include <QString>

#include <functional>

namespace NPopup {

// Asks for a folder with a modal chooser that shows only folders; empty
// when the user cancels.
QString chooseFolder();

// Tests answer in the chooser's place; an empty function brings the dialog
// back.
void setFolderChooser(std::function<QString()> a_chooser);

} // namespace NPopup
