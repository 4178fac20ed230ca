/*
 * Drives the accounts page of the settings window against a fake kernel: removing and switching
 * accounts, editing their settings, and picking an avatar. A test usually makes its accounts with
 * withAccounts(), opens the page with open(), acts on the real widgets and then looks at the
 * table, the kernel's Zyl account or the calls recorded by the fake connections. Files the page
 * should find are written before it opens. Kernel work goes on through posted events, so the
 * helpers process them before results are read.
 */
#include "factory/accountfactory.h"
#include "fakes/settings_world.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include "zylaccountpage2.h"
#include <weftline/sequence/check_exception.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/paths/picturereader.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settingswindow/accountpropertyeditor.h>
#include <zyl/settingswindow/accountsitemmodel.h>
#include <zyl/startup/loginpropertyeditor.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Holds the world, the accounts and the widgets of the opened page. The widget pointers are null
// until open() has run, so the helpers that read the table or the controls may be used only after
// it. writeCollection() needs just the kernel and can come first.
class AccountsPageTest : public testing::Test
{
protected:
    // The Zyl account "main" with the given fake accounts, each connected,
    // so that a removal waits for its sign-off.
    void withAccounts(QStringList const& a_uins)
    {
        for (QString const& uin : a_uins) {
            // The connection has to be fetched right after its account is made, as
            // lastConnection() moves on with the next one. This keeps connections[i] the one of
            // accounts[i].
            accounts.append(world.kernel.makeAccount(uin));
            connections.append(&world.kernel.lastConnection());
        }
        world.kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
        world.kernel.zylAccount->connect();
        // The first round of events lets the connections start, completeNetwork() then answers
        // them, and the second round carries the answers back to the accounts.
        processPostedEvents();
        for (IFakeConnectionControl* const connection : connections)
            connection->completeNetwork();
        processPostedEvents();
    }
    // Returns nothing and fills members instead, because the ASSERT macros can be used only in
    // functions that return void.
    void open()
    {
        world.plugin->start(AccountsSettingsTab, true);
        page = qobject_cast<CZylAccountPage2*>(world.page(AccountsSettingsTab));
        ASSERT_TRUE(page);
        table = world.control<QTableView>(AccountsSettingsTab, "m_accounts");
        remove = world.control<QPushButton>(AccountsSettingsTab, "m_removeAccountButton");
        ASSERT_TRUE(table->model());
    }
    // The texts come in row order, which need not be the order in which the accounts were made;
    // uinsShown() is for tests that depend on the latter.
    QStringList column2() const
    {
        QStringList texts;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            texts << table->model()->index(row, 2).data().toString();
        return texts;
    }
    // Column 2 of the accounts, in the order they were made.
    QStringList uinsShown() const
    {
        QStringList texts;
        for (Ptr<NKernel::CAccount> const& account : accounts) {
            int const row = rowOfAccount(account);
            // An account whose removal is finished has no row any more and is left out, so the
            // list gets shorter.
            if (row >= 0)
                texts << table->model()->index(row, 2).data().toString();
        }
        return texts;
    }
    // The network closes every sign-off that is under way.
    void finishSignOffs()
    {
        // A removal posts its sign-off, so the events must run before the network can close it,
        // and once more for the row to go.
        processPostedEvents();
        for (IFakeConnectionControl* const connection : connections)
            connection->completeNetwork();
        processPostedEvents();
    }
    // Finds the row by the account's id, which column 0 gives under Qt::UserRole. Returns -1 when
    // the account is not in the table.
    int rowOfAccount(Ptr<NKernel::CAccount> const& a_account) const
    {
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 0).data(Qt::UserRole) == a_account->id())
                return row;
        return -1;
    }
    void clickCell(int a_row, int a_column)
    {
        QModelIndex const cell = table->model()->index(a_row, a_column);
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    }
    // The avatar collection: "a.jpg" of 256 x 128, "b.GIF" of 64 x 100 and
    // "c.png", all pictures, and "d.jpg", which is none.
    QString writeCollection() const
    {
        QString const collection = world.kernel.core->imagePathResolver()->zylAvatarsCollectionPath();
        // EXPECT and not ASSERT, since this function returns a value. The file names are appended
        // to the path directly, so the path has to end with a separator.
        EXPECT_TRUE(QDir().mkpath(collection));
        struct Picture
        {
            char const* name;
            QSize size;
        };
        for (Picture const& picture :
            { Picture { "a.jpg", { 256, 128 } }, Picture { "b.GIF", { 64, 100 } }, Picture { "c.png", { 10, 10 } } }) {
            QImage image(picture.size, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            // The contents are PNG whatever the name says. The suffix alone can therefore decide
            // what is offered, and the contents alone whether it can be read.
            EXPECT_TRUE(image.save(collection + QString::fromLatin1(picture.name), "PNG"));
        }
        // The file is closed, and its text written out, when this object goes at the end of the
        // function.
        QFile broken(collection + QStringLiteral("d.jpg"));
        EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("no picture");
        return collection;
    }
    QListWidget* avatarList() const { return world.control<QListWidget>(AccountsSettingsTab, "m_avatarList"); }
    // The collection's entries, sorted.
    QStringList offeredAvatars() const
    {
        QStringList offered;
        for (int row = 0; row < avatarList()->count(); ++row)
            offered << avatarList()->item(row)->text();
        // Sorting makes the comparison independent of the order in which the page lists the files.
        offered.sort();
        return offered;
    }
    // A click on the picture, as the user picks one.
    void pick(QString const& a_name)
    {
        // The name has to be one the list offers; otherwise there is no item to click.
        QListWidgetItem* const item = avatarList()->findItems(a_name, Qt::MatchExactly).value(0);
        QTest::mouseClick(avatarList()->viewport(), Qt::LeftButton, {}, avatarList()->visualItemRect(item).center());
        processPostedEvents();
    }
    QSize previewSize() const
    {
        // A label without a picture gives a null pixmap, so the size is empty; the tests use this
        // as "no preview yet".
        return world.control<QLabel>(AccountsSettingsTab, "m_avatar")->pixmap(Qt::ReturnByValue).size();
    }
    // The readable pictures the kernel handed to the connection.
    static QList<QByteArray> sentPictures(IFakeConnectionControl const& a_connection)
    {
        QList<QByteArray> pictures;
        for (FakeCall const& call : a_connection.calls()) {
            QByteArray const picture = call.arguments.value(0).toByteArray();
            // Only calls that carry a decodable picture count. A call without arguments gives
            // empty bytes here, which are no image, and is skipped.
            if (call.operation == QStringLiteral("saveMyAvatar") && !QImage::fromData(picture).isNull())
                pictures.append(picture);
        }
        return pictures;
    }

    // Declared first and so destroyed last: the account pointers below are released while the
    // world still exists. The connections and widgets are plain pointers that the fixture does not
    // own.
    SettingsWindowWorld world;
    QList<Ptr<NKernel::CAccount>> accounts;
    QList<IFakeConnectionControl*> connections;
    CZylAccountPage2* page = nullptr;
    QTableView* table = nullptr;
    QPushButton* remove = nullptr;
};

} // namespace

TEST_F(AccountsPageTest, TheLastAccountCannotBeRemoved)
{
    withAccounts({ "100" });
    open();
    EXPECT_EQ(1, table->model()->rowCount());
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(AccountsPageTest, RemovingEveryAccountRemovesAllButOneWithoutAQuestion)
{
    withAccounts({ "100", "200", "300" });
    open();
    EXPECT_TRUE(remove->isEnabled());
    // All three are selected, yet only two may go. One account is held back even when the
    // selection covers the whole table.
    table->selectAll();
    remove->click();
    EXPECT_EQ(2, column2().count(QStringLiteral("Удаляется...")));
    // The rows stay while the sign-offs run; only their text changes. So there are still three
    // rows, two of them being removed.
    ASSERT_EQ(3, column2().size());
    // With one account left that is not on its way out, there is nothing more to remove, although
    // the table still shows three rows.
    EXPECT_FALSE(remove->isEnabled());

    // Which account is held back is not fixed here: the test takes the row that is not being
    // removed and expects exactly that one to remain.
    QStringList kept = column2();
    kept.removeAll(QStringLiteral("Удаляется..."));
    finishSignOffs();
    EXPECT_EQ(kept, column2());
}

TEST_F(AccountsPageTest, AnAccountWhoseRemovalRunsStillCountsAsGone)
{
    withAccounts({ "100", "200" });
    open();
    // Selected by looked-up row, as the first account made need not be in the first row.
    table->selectionModel()->select(table->model()->index(rowOfAccount(accounts[0]), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    remove->click();
    EXPECT_EQ((QStringList { "Удаляется...", "200" }), uinsShown());
    // Two rows are visible, but one is already leaving, so the other counts as the last account.
    EXPECT_FALSE(remove->isEnabled());

    // Even asked directly, the model keeps the other one.
    auto* const model = qobject_cast<CAccountsItemModel*>(table->model());
    model->removeAccounts({ accounts[1]->id() });
    EXPECT_EQ((QStringList { "Удаляется...", "200" }), uinsShown());
    finishSignOffs();
    EXPECT_EQ(QStringList { "200" }, column2());
    // The refused account is still known to the Zyl account, not merely shown in the table.
    EXPECT_TRUE(world.kernel.zylAccount->accountById(accounts[1]->id()));
}

TEST_F(AccountsPageTest, TheModelSwitchesAccountsAndShowsTheirState)
{
    withAccounts({ "100", "200" });
    // Switched off before the page opens, so the model has to read the state from the account and
    // not assume it is on.
    accounts[1]->enable(false);
    open();
    QAbstractItemModel* const model = table->model();
    ASSERT_EQ(4, model->columnCount());
    int const on = rowOfAccount(accounts[0]);
    int const off = rowOfAccount(accounts[1]);
    EXPECT_EQ(QVariant(Qt::Unchecked), model->index(off, 0).data(Qt::CheckStateRole));
    EXPECT_EQ(QStringLiteral("Не активен"), model->index(off, 1).data().toString());
    EXPECT_EQ(QStringLiteral("Активен"), model->index(on, 1).data().toString());
    EXPECT_EQ(QStringLiteral("Настроить..."), model->index(on, 3).data().toString());
    // The settings column carries the account's id as well, so a click there can be traced to its
    // account.
    EXPECT_EQ(QVariant(accounts[0]->id()), model->index(on, 3).data(Qt::UserRole));

    // The call reports success, but only the check box column switches an account: from column 3
    // the state stays as it was.
    EXPECT_TRUE(model->setData(model->index(off, 3), true));
    EXPECT_FALSE(accounts[1]->isEnabled());
    // The value passed is false, and still the disabled account comes on. The account's own state
    // decides the outcome, not the value.
    EXPECT_TRUE(model->setData(model->index(off, 0), false));
    EXPECT_TRUE(accounts[1]->isEnabled());
    EXPECT_FALSE(model->setData(QModelIndex(), true));
}

// The page opens with every account switched on; switched off later, the
// longer state still shows whole.
TEST_F(AccountsPageTest, TheStateColumnShowsEitherStateWhole)
{
    withAccounts({ "100" });
    open();
    // Switched off only now, when the column has its width; that width must already have room for
    // the longer "Не активен".
    accounts[0]->enable(false);
    QModelIndex const state = table->model()->index(rowOfAccount(accounts[0]), 1);
    ASSERT_EQ(state.data().toString(), QStringLiteral("Не активен"));
    QStyleOptionViewItem option;
    // Takes over the table's font and style, so that the delegate measures the text as the table
    // would draw it.
    option.initFrom(table);
    EXPECT_LE(table->itemDelegate()->sizeHint(option, state).width(), table->columnWidth(1));
}

TEST_F(AccountsPageTest, TheEditorWindowSavesWithoutTheProtocolSignatureAndGoesWithTheWindow)
{
    withAccounts({ "100", "200" });
    open();
    clickCell(rowOfAccount(accounts[0]), 3);
    // A QPointer becomes null when the window is deleted, which the last check of this test
    // depends on.
    QPointer<CLoginPropertyEditor> const editor = page->propertyEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(QStringLiteral("100"), editor->windowTitle());
    // The login editor is reused here, so its login button saves and its exit button cancels.
    EXPECT_EQ(QStringLiteral("Сохранить"), editor->m_loginButton->text());
    EXPECT_EQ(QStringLiteral("Отмена"), editor->m_exitButton->text());
    // A window of its own over the settings window, not somewhere on the screen.
    EXPECT_TRUE(editor->isWindow());
    EXPECT_EQ(editor->parentWidget()->window(), world.window());
    EXPECT_TRUE(world.window()->frameGeometry().contains(editor->frameGeometry().center()))
        << editor->frameGeometry().x() << "," << editor->frameGeometry().y();

    clickCell(rowOfAccount(accounts[1]), 3);
    // A click on another account's cell reuses the open window and only changes what it shows: the
    // title goes from 100 to 200.
    EXPECT_EQ(editor, page->propertyEditor());
    EXPECT_EQ(QStringLiteral("200"), editor->windowTitle());
    editor->m_loginButton->click();
    EXPECT_FALSE(editor->isVisible());
    // The signature stays out of the account's settings on saving; the server entry shows that the
    // rest did arrive.
    EXPECT_FALSE(accounts[1]->settingsHash().contains(QStringLiteral("protocolSignature")));
    EXPECT_TRUE(accounts[1]->settingsHash().contains(QStringLiteral("server")));

    world.closeWindow();
    // The editor has its parent in the settings window and is deleted along with it.
    EXPECT_FALSE(editor);
}

// The ready-made avatars the program ships are all offered, and each is a
// picture the avatar store takes.
TEST_F(AccountsPageTest, TheShippedCollectionIsOfferedWhole)
{
    QDir const shipped(QStringLiteral(ZYL_SHARED_DATA "/images/avatars"));
    // The names come back sorted, so they can be compared directly with the sorted list from
    // offeredAvatars().
    QStringList const names = shipped.entryList({ QStringLiteral("*.jpg"), QStringLiteral("*.gif") }, QDir::Files);
    // With no files at all, the loops below would have nothing to check and the test would pass
    // for no reason.
    ASSERT_FALSE(names.isEmpty());
    QString const collection = world.kernel.core->imagePathResolver()->zylAvatarsCollectionPath();
    // QFile::copy() neither creates folders nor overwrites files, so the folder is made first and
    // must not already hold these names.
    ASSERT_TRUE(QDir().mkpath(collection));
    for (QString const& name : names)
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), collection + name));
    withAccounts({ "100" });
    open();
    EXPECT_EQ(names, offeredAvatars());
    for (QString const& name : names) {
        SCOPED_TRACE(name.toStdString());
        QImage const picture(shipped.filePath(name));
        ASSERT_FALSE(picture.isNull());
        // The longer side decides: neither width nor height may be over 2048 pixels.
        EXPECT_LE(qMax(picture.width(), picture.height()), 2048);
    }
}

TEST_F(AccountsPageTest, TheCollectionOffersItsJpegAndGifPicturesAndPickingOneSendsIt)
{
    writeCollection();
    withAccounts({ "100" });
    open();
    QListWidget* const list = avatarList();
    // c.png is missing because of its suffix, though it is a good picture. d.jpg is offered
    // because of its suffix, though it is none, and b.GIF shows that capitals in the suffix do not
    // matter.
    EXPECT_EQ((QStringList { "a.jpg", "b.GIF", "d.jpg" }), offeredAvatars());

    // Moving through the pictures with the keys picks none; Enter picks the
    // current one, and a click the one clicked. Each picked picture goes to
    // the Zyl account, which hands it on to its account.
    list->setCurrentItem(list->findItems(QStringLiteral("a.jpg"), Qt::MatchExactly).value(0));
    for (Qt::Key const key : { Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Home })
        QTest::keyClick(list, key);
    processPostedEvents();
    EXPECT_TRUE(sentPictures(*connections[0]).isEmpty());
    // The keys above moved the current item, so it is put back to a known picture before Enter is
    // pressed.
    list->setCurrentItem(list->findItems(QStringLiteral("a.jpg"), Qt::MatchExactly).value(0));
    QTest::keyClick(list, Qt::Key_Return);
    processPostedEvents();
    EXPECT_EQ(1, sentPictures(*connections[0]).size());
    pick(QStringLiteral("b.GIF"));
    // The count is a running total: one picture from Enter and one from this click.
    EXPECT_EQ(2, sentPictures(*connections[0]).size());

    // A file that is no picture leaves the page as the Zyl account's check
    // error, whose text the application shows; the protocol says nothing.
    QListWidgetItem* const noPicture = list->findItems(QStringLiteral("d.jpg"), Qt::MatchExactly).value(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(noPicture).center());
    processPostedEvents();
    // Takes the errors that reached the application, among them the one thrown while the click was
    // handled. Exactly one is expected.
    std::vector<CTestApplication::Report> const reports = CTestApplication::instance()->takeReports();
    ASSERT_EQ(1u, reports.size());
    auto const* const error = dynamic_cast<ICheckException const*>(reports.front().exception.get());
    ASSERT_TRUE(error) << reports.front().kind;
    EXPECT_EQ(QStringLiteral("Формат аватарки не распознан. Выбере аватрку заново"), error->message());
    // The page shows no warning box of its own, as the error already has its way to the user.
    EXPECT_TRUE(world.gui->warnings.isEmpty());
}

// The picture dialog opened in the folder the program was started from.
TEST_F(AccountsPageTest, ThePictureDialogOpensInTheHomeAndWhatItPicksIsSent)
{
    QTemporaryDir home;
    // The environment belongs to the whole process, so the real value is kept and put back once
    // the dialog has closed.
    QByteArray const realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    QImage image(QSize(40, 30), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(home.filePath(QStringLiteral("me.png")), "PNG"));
    withAccounts({ "100" });
    open();
    QString openedIn;
    // Set up after the page is open and right before the click. The modal dialog runs its own
    // event loop within click(), which does not return until the dialog closes; that loop fires
    // the timer, and the function below fills in the dialog and closes it.
    QTimer::singleShot(0, [&] {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        openedIn = dialog->directory().absolutePath();
        dialog->selectFile(home.filePath(QStringLiteral("me.png")));
        // accept() is protected in QFileDialog but public in QDialog. The cast makes it callable,
        // and as it is virtual, the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    world.control<QPushButton>(AccountsSettingsTab, "m_loadAvatarButton")->click();
    processPostedEvents();
    qputenv("HOME", realHome);
    EXPECT_EQ(QDir(home.path()).absolutePath(), openedIn);
    EXPECT_EQ(1, sentPictures(*connections[0]).size());
}

TEST_F(AccountsPageTest, APickedPictureBecomesTheZylAccountsAvatarAsJudgedAndFitsThePreview)
{
    // With two accounts the Zyl account keeps a picture of its own: the one
    // it was given, stored as every picture is, before any account converts
    // it for its protocol.
    QString const collection = writeCollection();
    withAccounts({ "100", "200" });
    open();
    EXPECT_TRUE(previewSize().isEmpty());
    struct Pick
    {
        char const* name;
        QSize shown;
    };
    // Pictures are scaled to fit 128 x 128 with their proportions kept, small ones upwards too.
    // 256 x 128 is halved to 128 x 64; 64 x 100 grows to a height of 128, and its width of 64 *
    // 128 / 100 = 81.92 is cut to 81.
    for (Pick const& picked : { Pick { "a.jpg", { 128, 64 } }, Pick { "b.GIF", { 81, 128 } } }) {
        SCOPED_TRACE(picked.name);
        QFile file(collection + QString::fromLatin1(picked.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const bytes = file.readAll();
        pick(QString::fromLatin1(picked.name));
        QString const avatar = world.kernel.zylAccount->avatar();
        ASSERT_FALSE(avatar.isEmpty());
        // avatar() gives only a name for the picture; the resolver turns it into the path of the
        // stored file.
        QFile stored(world.kernel.core->imagePathResolver()->avatar(avatar, false));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        // The stored file is not a copy of the picked one but its fresh PNG encoding, compared
        // here byte for byte.
        EXPECT_EQ(paths::freshPng(bytes), stored.readAll());
        EXPECT_EQ(picked.shown, previewSize());
    }
    // Two picks, so each of the two accounts has been sent two pictures.
    for (IFakeConnectionControl* const connection : connections)
        EXPECT_EQ(2, sentPictures(*connection).size());
}

TEST_F(AccountsPageTest, WithOneAccountThePreviewShowsThePictureOnceTheServerAnnouncesIt)
{
    // The one account is the Zyl account's picture: it has the new one when
    // its server says so, as after every upload.
    writeCollection();
    withAccounts({ "100" });
    open();
    pick(QStringLiteral("a.jpg"));
    QList<QByteArray> const sent = sentPictures(*connections[0]);
    ASSERT_EQ(1, sent.size());
    // The picture has been sent but not yet announced, so neither the Zyl account nor the preview
    // has it.
    EXPECT_TRUE(previewSize().isEmpty());

    // Plays the server's part: the contact update for the account's own number brings back the
    // very picture that was sent.
    connections[0]->account()->onContactUpdated(QStringLiteral("100"), { { PROPERTIES::Icon, sent.first() } }, 0);
    processPostedEvents();
    EXPECT_FALSE(world.kernel.zylAccount->avatar().isEmpty());
    // Worked out from the picture that was sent, not from the 256 x 128 file, as the account may
    // have converted it on the way.
    EXPECT_EQ(QImage::fromData(sent.first()).size().scaled(128, 128, Qt::KeepAspectRatio), previewSize());
}

TEST_F(AccountsPageTest, AnAccountWithoutAProtocolShowsTheZylPictureOrNothingWithoutThePixmapCache)
{
    QString const path = world.kernel.core->imagePathResolver()->guiPixmapPath(QStringLiteral("zylonline.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // Whatever lies at this path goes first, so that the small one-coloured mark below is what the
    // page finds.
    QFile::remove(path);
    QImage mark(8, 8, QImage::Format_RGB32);
    mark.fill(QColor(10, 200, 30));
    ASSERT_TRUE(mark.save(path, "PNG"));

    accounts.append(world.kernel.makeAccount(QStringLiteral("100")));
    NKernel::CAccountFactory& factory = *world.kernel.manager()._accountFactory();
    // Made through the factory directly, because the account needs a protocol address that nothing
    // answers to. It then has to be attached by hand to belong to the Zyl account.
    Ptr<NKernel::CAccount> const bare = factory._create(AccountUin(QStringLiteral("300")),
        Protocol(QStringLiteral("gone://")), Network(QStringLiteral("gone")), world.kernel.zylAccount);
    factory._attach(bare, world.kernel.zylAccount);
    accounts.append(bare);
    // The rest of the test has a meaning only if the account really ended up without a protocol.
    ASSERT_FALSE(bare->protocol());
    open();
    QModelIndex const cell = table->model()->index(rowOfAccount(bare), 2);
    EXPECT_EQ(QStringLiteral("300"), cell.data().toString());
    QPixmap const picture = cell.data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(QSize(40, 40), picture.size());
    // The 8 x 8 mark is enlarged to 40 x 40. Its middle pixel still has the exact colour, since
    // PNG loses nothing and the mark is a single colour throughout, which identifies the picture
    // as the Zyl one.
    EXPECT_EQ(QColor(10, 200, 30), picture.toImage().pixelColor(20, 20));

    // Without the pixmap cache there is nowhere to get the picture from. The same cell, asked
    // again, must answer with an invalid value, so the view draws no picture.
    world.kernel.application->images = nullptr;
    EXPECT_FALSE(cell.data(Qt::DecorationRole).isValid());
}
