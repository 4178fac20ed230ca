#include <zyl/popup/folderchooser.h>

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
    return QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
}

void setFolderChooser(std::function<QString()> a_chooser)
{
    replacement() = std::move(a_chooser);
}

} // namespace NPopup
