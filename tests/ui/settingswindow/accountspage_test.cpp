#include "fakes/settings_world.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include "zylaccountpage2.h"
#include <weftline/sequence/check_exception.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/settingswindow/accountpropertyeditor.h>
#include <zyl/settingswindow/accountsitemmodel.h>
#include <zyl/startup/loginpropertyeditor.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

class AccountsPageTest : public testing::Test
{
protected:
    // The Zyl account "main" with the given fake accounts, each connected,
    // so that a removal waits for its sign-off.
    void withAccounts(QStringList const& a_uins)
    {
        for (QString const& uin : a_uins) {
            accounts.append(world.kernel.makeAccount(uin));
            connections.append(&world.kernel.lastConnection());
        }
        world.kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
        world.kernel.zylAccount->connect();
        processPostedEvents();
        for (IFakeConnectionControl* const connection : connections)
            connection->completeNetwork();
        processPostedEvents();
    }
    void open()
    {
        world.plugin->start(AccountsSettingsTab, true);
        page = qobject_cast<CZylAccountPage2*>(world.page(AccountsSettingsTab));
        ASSERT_TRUE(page);
        table = world.control<QTableView>(AccountsSettingsTab, "m_accounts");
        remove = world.control<QPushButton>(AccountsSettingsTab, "m_removeAccountButton");
        ASSERT_TRUE(table->model());
    }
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
            if (row >= 0)
                texts << table->model()->index(row, 2).data().toString();
        }
        return texts;
    }
    // The network closes every sign-off that is under way.
    void finishSignOffs()
    {
        processPostedEvents();
        for (IFakeConnectionControl* const connection : connections)
            connection->completeNetwork();
        processPostedEvents();
    }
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
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    }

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
    table->selectAll();
    remove->click();
    EXPECT_EQ(2, column2().count(QStringLiteral("Удаляется...")));
    ASSERT_EQ(3, column2().size());
    EXPECT_FALSE(remove->isEnabled());

    QStringList kept = column2();
    kept.removeAll(QStringLiteral("Удаляется..."));
    finishSignOffs();
    EXPECT_EQ(kept, column2());
}

TEST_F(AccountsPageTest, AnAccountWhoseRemovalRunsStillCountsAsGone)
{
    withAccounts({ "100", "200" });
    open();
    table->selectionModel()->select(table->model()->index(rowOfAccount(accounts[0]), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    remove->click();
    EXPECT_EQ((QStringList { "Удаляется...", "200" }), uinsShown());
    EXPECT_FALSE(remove->isEnabled());

    // Even asked directly, the model keeps the other one.
    auto* const model = qobject_cast<CAccountsItemModel*>(table->model());
    model->removeAccounts({ accounts[1]->id() });
    EXPECT_EQ((QStringList { "Удаляется...", "200" }), uinsShown());
    finishSignOffs();
    EXPECT_EQ(QStringList { "200" }, column2());
    EXPECT_TRUE(world.kernel.zylAccount->accountById(accounts[1]->id()));
}

TEST_F(AccountsPageTest, TheModelSwitchesAccountsAndShowsTheirState)
{
    withAccounts({ "100", "200" });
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
    EXPECT_EQ(QVariant(accounts[0]->id()), model->index(on, 3).data(Qt::UserRole));

    EXPECT_TRUE(model->setData(model->index(off, 3), true));
    EXPECT_FALSE(accounts[1]->isEnabled());
    EXPECT_TRUE(model->setData(model->index(off, 0), false));
    EXPECT_TRUE(accounts[1]->isEnabled());
    EXPECT_FALSE(model->setData(QModelIndex(), true));
}

TEST_F(AccountsPageTest, TheEditorWindowSavesWithoutTheProtocolSignatureAndGoesWithTheWindow)
{
    withAccounts({ "100", "200" });
    open();
    clickCell(rowOfAccount(accounts[0]), 3);
    QPointer<CLoginPropertyEditor> const editor = page->propertyEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(QStringLiteral("100"), editor->windowTitle());
    EXPECT_EQ(QStringLiteral("Сохранить"), editor->m_loginButton->text());
    EXPECT_EQ(QStringLiteral("Отмена"), editor->m_exitButton->text());

    clickCell(rowOfAccount(accounts[1]), 3);
    EXPECT_EQ(editor, page->propertyEditor());
    EXPECT_EQ(QStringLiteral("200"), editor->windowTitle());
    editor->m_loginButton->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(accounts[1]->settingsHash().contains(QStringLiteral("protocolSignature")));
    EXPECT_TRUE(accounts[1]->settingsHash().contains(QStringLiteral("server")));

    world.closeWindow();
    EXPECT_FALSE(editor);
}

TEST_F(AccountsPageTest, TheCollectionOffersItsJpegAndGifPicturesAndPickingOneSendsIt)
{
    QString const collection = world.kernel.core->imagePathResolver()->zylAvatarsCollectionPath();
    ASSERT_TRUE(QDir().mkpath(collection));
    struct Picture
    {
        char const* name;
        QSize size;
    };
    for (Picture const& picture :
        { Picture { "a.jpg", { 256, 128 } }, Picture { "b.GIF", { 64, 100 } }, Picture { "c.png", { 10, 10 } } }) {
        QImage image(picture.size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(collection + QString::fromLatin1(picture.name), "PNG"));
    }
    QFile broken(collection + QStringLiteral("d.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();

    withAccounts({ "100" });
    open();
    auto* const list = world.control<QListWidget>(AccountsSettingsTab, "m_avatarList");
    QStringList offered;
    for (int row = 0; row < list->count(); ++row)
        offered << list->item(row)->text();
    offered.sort();
    EXPECT_EQ((QStringList { "a.jpg", "b.GIF", "d.jpg" }), offered);

    // The picked picture goes to the Zyl account, which hands it on to its
    // account.
    auto const sentPictures = [this] {
        QList<FakeCall> const calls = connections[0]->calls();
        return std::count_if(calls.begin(), calls.end(), [](FakeCall const& a_call) {
            return a_call.operation == QStringLiteral("saveMyAvatar")
                && !QImage::fromData(a_call.arguments.value(0).toByteArray()).isNull();
        });
    };
    EXPECT_EQ(0, sentPictures());
    list->setCurrentItem(list->findItems(QStringLiteral("a.jpg"), Qt::MatchExactly).value(0));
    processPostedEvents();
    EXPECT_EQ(1, sentPictures());

    // A file that is no picture leaves the page as the Zyl account's check
    // error, whose text the application shows; the protocol says nothing.
    QListWidgetItem* const noPicture = list->findItems(QStringLiteral("d.jpg"), Qt::MatchExactly).value(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(noPicture).center());
    processPostedEvents();
    std::vector<CTestApplication::Report> const reports = CTestApplication::instance()->takeReports();
    ASSERT_EQ(1u, reports.size());
    auto const* const error = dynamic_cast<ICheckException const*>(reports.front().exception.get());
    ASSERT_TRUE(error) << reports.front().kind;
    EXPECT_EQ(QStringLiteral("Формат аватарки не распознан. Выбере аватрку заново"), error->message());
    EXPECT_TRUE(world.gui->warnings.isEmpty());
}
