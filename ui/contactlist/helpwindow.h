#pragma once

class QMessageBox;
class QWidget;

namespace NContactList {

// The program's own short help, which the list's "?" link opens: what the
// program is and where its main controls are. A non-modal window over the
// parent that deletes itself when closed.
QMessageBox* makeHelpWindow(QWidget* a_parent, char const* a_version);

} // namespace NContactList
