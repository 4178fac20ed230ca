/*
 * Shows and edits the accounts and the avatar of the active Zyl account. The constructor wires
 * what needs no account; the first show with an active account fills the avatar list, connects to
 * the account and builds the table model. A chosen picture goes to the account and reaches the
 * label only through the account's updateProperties signal. One editor window serves the accounts
 * in turn, with m_account holding the one being edited.
 */
#include "zylaccountpage2.h"

#include <weftline/defer/defer_base.h>
#include <weftline/defer/defer_callbacks.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/filedialog.h>
#include <zyl/controls/workarea.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settingswindow/accountpropertyeditor.h>
#include <zyl/settingswindow/accountsitemmodel.h>
#include <zyl/startup/loginpropertyeditor.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

namespace {

enum AccountColumn
{
    // A click in this column opens the account's connection settings.
    SettingsColumn = 3
};

// With a single row left that is not being removed, 1 >= 2 fails and the remove button is
// disabled.
constexpr int kFewestRowsToRemove = 2;

// As wide as the wider of the two states in the table's own font, so
// that neither is cut whichever the accounts hold when the page opens.
int stateColumnWidth(QTableView const& a_table)
{
    // One pixel more than the style's focus margin, on both sides: a margin of 2 gives 2 * (2 + 1)
    // = 6 pixels.
    int const margins = 2 * (a_table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &a_table) + 1);
    int width = 0;
    for (QString const& text : CAccountsItemModel::stateTexts())
        width = qMax(width, a_table.fontMetrics().horizontalAdvance(text) + margins);
    return width;
}

} // namespace

CZylAccountPage2::CZylAccountPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Учетные записи"))
{
    m_page.m_accounts->horizontalHeader()->hide();
    m_page.m_accounts->verticalHeader()->hide();
    // There is no model before the first show with an active account, so there is nothing to
    // remove yet.
    m_page.m_removeAccountButton->setEnabled(false);
    ZYL_ASSERT(connect(m_page.m_loadAvatarButton, SIGNAL(clicked(bool)), this, SLOT(onLoadImageClicked())));
    ZYL_ASSERT(connect(m_page.m_addAccountButton, SIGNAL(clicked()), this, SLOT(onAddAccount())));
    ZYL_ASSERT(connect(m_page.m_removeAccountButton, SIGNAL(clicked()), this, SLOT(onRemoveAccount())));
    ZYL_ASSERT(connect(m_page.m_avatarList, &QListWidget::itemClicked, this, &CZylAccountPage2::onAvatarPicked));
    // The filter lets the page see Enter before the list handles the key itself.
    m_page.m_avatarList->installEventFilter(this);
}

CZylAccountPage2::~CZylAccountPage2()
{
    // The pointer is null if no editor was opened or it is already gone, and deleting null does
    // nothing. Deleting the editor here removes it while the page is still whole, not later among
    // the children that QWidget's destructor deletes.
    delete m_propertyEditor.data();
}

void CZylAccountPage2::showEvent(QShowEvent* a_event)
{
    TSettingsPage::showEvent(a_event);
    // Without an active Zyl account there is nothing to list yet.
    if (m_initialized || !core()->accountManager()->activeZylAccount())
        return;
    setAvatarList();
    ConnectToAccountSignals();
    onAvatarChanged();
    initAccountsModel();
    // Set only after a complete set-up: a show without an active account leaves it false, so the
    // next show tries again. Once true, it keeps later shows from making a second model and
    // doubling the connections.
    m_initialized = true;
}

void CZylAccountPage2::initAccountsModel()
{
    m_accountsItemModel = new CAccountsItemModel(core()->accountManager()->activeZylAccount(), this);
    QTableView* const table = m_page.m_accounts;
    // The model must be in place before the column modes are set below, because a header has no
    // sections to configure until then.
    table->setModel(m_accountsItemModel);
    table->resizeColumnsToContents();
    QHeaderView* const header = table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    // Column 1 keeps this width whichever state its cells show, while column 2 takes up the free
    // space.
    header->resizeSection(1, stateColumnWidth(*table));
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    refreshRemoveButton();
    ZYL_ASSERT(connect(table, SIGNAL(clicked(QModelIndex)), this, SLOT(onAccountItemClicked(QModelIndex))));
    ZYL_ASSERT(connect(m_accountsItemModel, SIGNAL(updateAccounts()), this, SLOT(refreshRemoveButton())));
    ZYL_ASSERT(connect(m_accountsItemModel, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)), this,
        SLOT(refreshRemoveButton())));
}

// Called after set-up, after a removal and on the model's own signals, so the button follows rows
// whose removal has begun as well as rows that are gone.
void CZylAccountPage2::refreshRemoveButton()
{
    m_page.m_removeAccountButton->setEnabled(
        m_accountsItemModel && m_accountsItemModel->rowsNotBeingRemoved() >= kFewestRowsToRemove);
}

void CZylAccountPage2::onAddAccount()
{
    guiCore()->addAccount();
}

void CZylAccountPage2::onRemoveAccount()
{
    if (!m_accountsItemModel)
        return;
    QStringList ids;
    // The id is stored under UserRole in column 0. The ids are collected before the removal
    // starts, since the indexes may not outlive a change of the model.
    for (QModelIndex const& row : m_page.m_accounts->selectionModel()->selectedRows(0))
        ids.append(m_accountsItemModel->data(row, Qt::UserRole).toString());
    m_accountsItemModel->removeAccounts(ids);
    m_page.m_accounts->viewport()->update();
    refreshRemoveButton();
}

void CZylAccountPage2::onAccountItemClicked(QModelIndex const& a_index)
{
    if (!a_index.isValid() || a_index.column() != SettingsColumn)
        return;
    // The clicked cell is in the settings column, so the id is fetched from column 0 of the same
    // row.
    QString const id = a_index.sibling(a_index.row(), 0).data(Qt::UserRole).toString();
    Ptr<IZylAccount> const zylAccount = core()->accountManager()->activeZylAccount();
    Ptr<IAccount> const account = zylAccount ? zylAccount->accountById(id) : Ptr<IAccount>();
    if (!account)
        return;
    // Remembered for onAccountSettingsSuccessClicked, which gets only the settings and not their
    // account. A click on another account while the editor is open moves both the editor's
    // contents and this target to it.
    m_account = account;
    AccountSettings const inUse = CAccountPropertyEditor::withServerInUse(account->settingsHash(), account->protocol());
    if (!m_propertyEditor) {
        // A window of its own above the settings window, closed with it.
        m_propertyEditor = new CLoginPropertyEditor(inUse, this);
        m_propertyEditor->setWindowFlags(Qt::Dialog);
        ZYL_ASSERT(connect(m_propertyEditor, &CLoginPropertyEditor::successClicked, this,
            &CZylAccountPage2::onAccountSettingsSuccessClicked));
        // Cancelling only closes the editor; nothing is written to the account.
        ZYL_ASSERT(connect(m_propertyEditor, SIGNAL(exitClicked()), m_propertyEditor, SLOT(close())));
    } else {
        m_propertyEditor->m_editor->addSortedItems(inUse);
    }
    m_propertyEditor->m_loginButton->setText(tr("Сохранить"));
    m_propertyEditor->m_exitButton->setText(tr("Отмена"));
    m_propertyEditor->setWindowTitle(account->uin());
    // An editor that is already on screen keeps its size and place, so it does not jump when the
    // user clicks another account.
    if (!m_propertyEditor->isVisible()) {
        m_propertyEditor->adjustSize();
        NControls::placeOver(m_propertyEditor, this);
    }
    m_propertyEditor->show();
}

void CZylAccountPage2::onAccountSettingsSuccessClicked(AccountSettings a_hash)
{
    // The protocol signature may come back with the edited values, but it is not to be stored
    // among the account's settings.
    a_hash.remove(NZylNetwork::protocolSignature);
    if (m_account)
        m_account->setSettingsHash(a_hash);
    m_propertyEditor->close();
}

// onAvatarPicked appends a file name directly to this path, so it has to end in a separator.
QString CZylAccountPage2::avatarsCollection() const
{
    return application()->imagePathResolver()->zylAvatarsCollectionPath();
}

void CZylAccountPage2::setAvatarList()
{
    QListWidget* const list = m_page.m_avatarList;
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    guiCore()->setupScrollBar(list);
    // Symbolic links are left out, and the files come unsorted, in the order the directory yields
    // them. The bare file name becomes the item's text, from which onAvatarPicked rebuilds the
    // path.
    QFileInfoList const entries = QDir(avatarsCollection())
                                      .entryInfoList({ QStringLiteral("*.jpg"), QStringLiteral("*.gif") },
                                          QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    list->clear();
    for (QFileInfo const& entry : entries)
        list->addItem(new QListWidgetItem(QIcon(entry.absoluteFilePath()), entry.fileName()));
    list->setViewMode(QListView::IconMode);
    // Has to follow setViewMode, because switching to icon mode turns dragging of the items on.
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

bool CZylAccountPage2::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_watched == m_page.m_avatarList && a_event->type() == QEvent::KeyPress) {
        int const key = static_cast<QKeyEvent*>(a_event)->key();
        // Return is the main key and Enter the one on the keypad. Returning true keeps the key
        // from the list; with no current item, onAvatarPicked gets null and does nothing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onAvatarPicked(m_page.m_avatarList->currentItem());
            return true;
        }
    }
    return TSettingsPage::eventFilter(a_watched, a_event);
}

void CZylAccountPage2::onAvatarPicked(QListWidgetItem* a_item)
{
    if (a_item)
        setAvatar(avatarsCollection() + a_item->text());
}

void CZylAccountPage2::onLoadImageClicked()
{
    QFileDialog dialog(nullptr, tr("Выберите изображение"), QString(), tr("Images (*.gif *.jpg *.jpeg *.png *.bmp)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog yields no entry, so value(0) gives an empty path and the avatar stays.
    QString const path = NControls::execFileDialog(dialog).value(0);
    if (!path.isEmpty())
        setAvatar(path);
}

// Hands the file's contents to the account and does not touch the label. The result arrives later:
// a failure goes to _post_error, and a new avatar is shown when onAvatarChanged runs.
void CZylAccountPage2::setAvatar(QString const& a_path)
{
    Ptr<IZylAccount> const zylAccount = core()->accountManager()->activeZylAccount();
    ZYL_ASSERT(zylAccount);
    QFile file(a_path);
    QByteArray const bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    Ptr<defer::defer_base> const result = zylAccount->setAvatar(bytes);
    result->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
}

void CZylAccountPage2::ConnectToAccountSignals()
{
    if (Ptr<IZylAccount> const zylAccount = core()->accountManager()->activeZylAccount())
        ZYL_ASSERT(connect(zylAccount->getQObject(), SIGNAL(updateProperties()), this, SLOT(onAvatarChanged())));
}

void CZylAccountPage2::onAvatarChanged()
{
    Ptr<IZylAccount> const zylAccount = core()->accountManager()->activeZylAccount();
    // updateProperties does not say what changed, so the path is compared with the one last shown
    // to avoid reloading the same picture.
    if (!zylAccount || zylAccount->avatar() == m_avatarPath)
        return;
    m_avatarPath = zylAccount->avatar();
    QPixmap const picture(application()->imagePathResolver()->avatar(m_avatarPath, true));
    // Fits inside the label, whichever side is the longer.
    m_page.m_avatar->setPixmap(picture.isNull()
            ? picture
            : picture.scaled(m_page.m_avatar->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}
