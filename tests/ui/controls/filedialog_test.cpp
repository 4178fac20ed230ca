/*
 * Runs real file dialogs through NControls::execFileDialog, with a callback in the user's place.
 * The tests check which folder a dialog starts in, what it returns when accepted or cancelled, and
 * how its list writes dates and sizes. HOME and the default locale belong to the whole process, so
 * the fixture puts them back after each test.
 */
#include <zyl/controls/filedialog.h>

#include "support/event_wait.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// A temporary home folder for the test's dialogs.
class FileDialogTest : public testing::Test
{
protected:
    // The old HOME is read in the initializer list, before the body replaces it.
    FileDialogTest()
        : m_home(qgetenv("HOME"))
    {
        qputenv("HOME", home.path().toLocal8Bit());
    }
    ~FileDialogTest() override
    {
        qputenv("HOME", m_home);
        QLocale::setDefault(QLocale::c());
    }

    // Runs the dialog with a_user playing the user once it is up.
    static QStringList run(QFileDialog& a_dialog, std::function<void()> const& a_user)
    {
        // Queued before the call that blocks, so it fires inside the dialog's event loop. The
        // callback must accept or reject the dialog, or the call would not return.
        QTimer::singleShot(0, &a_dialog, a_user);
        return NControls::execFileDialog(a_dialog);
    }

    QTemporaryDir home;

private:
    QByteArray m_home;
};

// The program's dialogs used to open in the folder it was started from.
TEST_F(FileDialogTest, ADialogOpensInTheHomeThenWhereTheLastOneWasAccepted)
{
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("photos")));
    QString const folder = home.filePath(QStringLiteral("photos"));
    QFile file(QDir(folder).filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QFileDialog first;
    first.setFileMode(QFileDialog::ExistingFiles);
    QString openedIn;
    QStringList const chosen = run(first, [&] {
        openedIn = first.directory().absolutePath();
        first.setDirectory(folder);
        first.selectFile(file.fileName());
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog&>(first).accept();
    });
    EXPECT_EQ(openedIn, QDir(home.path()).absolutePath());
    EXPECT_EQ(chosen, QStringList { file.fileName() });
    EXPECT_EQ(NControls::fileDialogFolder(), folder);

    // A separate dialog object, so the folder can only have been carried over outside the first
    // one.
    QFileDialog second;
    QStringList const cancelled = run(second, [&] {
        openedIn = second.directory().absolutePath();
        second.reject();
    });
    EXPECT_EQ(openedIn, folder) << "the folder last used";
    EXPECT_TRUE(cancelled.isEmpty());
}

// Qt writes the list's dates and sizes in the system's locale: an English
// terminal gave "19 Dec" in the Russian program.
TEST_F(FileDialogTest, TheListWritesDatesAndSizesInTheProgramsLanguage)
{
    QLocale const russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    QFile file(home.filePath(QStringLiteral("b.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, 'x'));
    file.close();
    // Read after the file is closed, when its time no longer changes.
    QDateTime const modified = QFileInfo(file.fileName()).lastModified();

    QFileDialog dialog;
    QString date;
    QString size;
    run(dialog, [&] {
        auto* const list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QAbstractItemModel* const model = list ? list->model() : nullptr;
        QModelIndex const root = list ? list->rootIndex() : QModelIndex();
        // The file model fills in the background, so rows are awaited before reading column 3 for
        // the date and column 1 for the size. If none arrive, both strings stay empty and the
        // comparisons below fail.
        if (model && eventWait::until([&] { return model->rowCount(root) > 0; })) {
            date = model->index(0, 3, root).data().toString();
            size = model->index(0, 1, root).data().toString();
        }
        dialog.reject();
    });
    EXPECT_EQ(date, russian.toString(modified, QLocale::ShortFormat));
    EXPECT_EQ(size, russian.formattedDataSize(2000));
}

} // namespace
