/*
 * Asks the user for a folder in a directories-only dialog and returns its path, or an empty string
 * when the dialog yields none. A function set by setFolderChooser() answers instead of the dialog;
 * setting an empty one brings the dialog back.
 */
#include <zyl/popup/folderchooser.h>

#include <zyl/controls/filedialog.h>

#include <QFileDialog>

#include <utility>

namespace NPopup {

namespace {

std::function<QString()>& replacement()
{
    static std::function<QString()> chooser;
    return chooser;
}

} // namespace

QString chooseFolder()
{
    if (replacement())
        return replacement()();
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return NControls::execFileDialog(dialog).value(0);
}

void setFolderChooser(std::function<QString()> a_chooser)
{
    replacement() = std::move(a_chooser);
}

} // namespace NPopup
