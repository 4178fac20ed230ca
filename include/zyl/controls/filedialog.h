#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

namespace NControls {

// Runs one of Qt's own file dialogs as the program opens them: in the
// folder a dialog was last accepted in during this run, else the user's
// home (never the folder the program was started from), with the dates and
// sizes of its list in the program's language. Answers the chosen paths,
// empty when cancelled.
QStringList execFileDialog(QFileDialog& a_dialog);

// The folder the next file dialog opens in.
QString fileDialogFolder();

} // namespace NControls
