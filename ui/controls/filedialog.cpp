#include <zyl/controls/filedialog.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace NControls {

namespace {

// The columns of Qt's file list.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

QString& lastFolder()
{
    static QString folder;
    return folder;
}

// Qt's file list writes sizes and dates in the system's locale, which need
// not be the program's language; this one writes them in the default
// locale, which the program's translation sets.
class CLocalisedFileList : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(QModelIndex const& a_index, int a_role) const override
    {
        auto const* const files = qobject_cast<QFileSystemModel const*>(sourceModel());
        if (!files || a_role != Qt::DisplayRole || (a_index.column() != kSizeColumn && a_index.column() != kDateColumn))
            return QIdentityProxyModel::data(a_index, a_role);
        QModelIndex const source = mapToSource(a_index);
        if (a_index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        // Folders have no size.
        return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
    }
};

} // namespace

QString fileDialogFolder()
{
    QString const folder = lastFolder();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QStringList execFileDialog(QFileDialog& a_dialog)
{
    // Qt's own dialog, so that its list takes the proxy.
    a_dialog.setOption(QFileDialog::DontUseNativeDialog);
    a_dialog.setProxyModel(new CLocalisedFileList(&a_dialog));
    a_dialog.setDirectory(fileDialogFolder());
    if (a_dialog.exec() != QDialog::Accepted)
        return QStringList();
    lastFolder() = a_dialog.directory().absolutePath();
    return a_dialog.selectedFiles();
}

} // namespace NControls
