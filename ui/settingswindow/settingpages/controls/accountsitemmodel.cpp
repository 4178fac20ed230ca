/*
 * Presents the accounts of one Zyl account as table rows, in the order its iterator gives them.
 * The updateChildren signal makes rebuild read the list afresh, and updateAccounts then tells
 * listeners that the table is complete. Ticking a row switches its account on or off. Removal is
 * asynchronous: removeAccounts marks the accounts and starts the work, the row shows the mark
 * meanwhile, and the mark is dropped when the removal ends either way.
 */
#include <zyl/settingswindow/accountsitemmodel.h>

#include <weftline/defer/defer_base.h>
#include <weftline/defer/defer_callbacks.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/protocol/iprotocol.h>

#include <QIcon>
#include <QPixmap>
#include <QPointer>

#include <algorithm>

namespace {

// The order is the order on screen, and ColumnCount must stay last to give the number, 4.
// refreshAccount takes SwitchColumn and SettingsColumn as the outer edges of a row, so a new
// column belongs between them.
enum Column
{
    SwitchColumn,
    StateColumn,
    UinColumn,
    SettingsColumn,
    ColumnCount
};

constexpr int kProtocolIconSide = 20;
constexpr int kZylIconSide = 40;

} // namespace

CAccountsItemModel::CAccountsItemModel(Ptr<IZylAccount> const& a_zylAccount, QObject* a_parent)
    : QAbstractTableModel(a_parent)
    , CObjectWrapper<IZylAccount>(a_zylAccount)
{
    // Registering the name lets an AccountPtr travel as an argument of queued signals and slots.
    qRegisterMetaType<AccountPtr>("AccountPtr");
    rebuild();
    ZYL_ASSERT(connect(a_zylAccount->getQObject(), SIGNAL(updateChildren()), this, SLOT(rebuild())));
}

CAccountsItemModel::~CAccountsItemModel() = default;

int CAccountsItemModel::rowCount(QModelIndex const&) const
{
    return m_registeredAccounts.size();
}

int CAccountsItemModel::columnCount(QModelIndex const&) const
{
    return ColumnCount;
}

Ptr<IAccount> CAccountsItemModel::accountAt(QModelIndex const& a_index) const
{
    // An index may be invalid or lie past the end, for example row 3 in a list of three; callers
    // get a null pointer and must check for it.
    if (!a_index.isValid() || a_index.row() >= m_registeredAccounts.size())
        return Ptr<IAccount>();
    Ptr<IAccount> const acc = m_registeredAccounts.at(a_index.row());
    ZYL_ASSERT(acc);
    return acc;
}

QVariant CAccountsItemModel::data(QModelIndex const& a_index, int a_role) const
{
    Ptr<IAccount> const acc = accountAt(a_index);
    if (!acc)
        return QVariant();
    // Answered before the column is looked at, so any cell of a row yields the account id, the
    // form removeAccounts expects.
    if (a_role == Qt::UserRole)
        return acc->id();
    switch (a_index.column()) {
    case SwitchColumn:
        if (a_role == Qt::CheckStateRole)
            return acc->isEnabled() ? Qt::Checked : Qt::Unchecked;
        break;
    case StateColumn:
        if (a_role == Qt::DisplayRole)
            return stateTexts().at(acc->isEnabled() ? 0 : 1);
        break;
    case UinColumn:
        if (a_role == Qt::DisplayRole)
            return m_removingAccounts.contains(acc) ? tr("Удаляется...") : acc->uin();
        if (a_role == Qt::DecorationRole) {
            // An account without a protocol falls through to the larger Zyl picture below.
            if (IProtocol* const protocol = acc->protocol()) {
                // A protocol may come without an icon.
                QIcon const* const icon = protocol->icon();
                return icon ? icon->pixmap(kProtocolIconSide, kProtocolIconSide, QIcon::Normal, QIcon::Off)
                            : QVariant();
            }
            // Without a pixmap cache (the core outside an application) the
            // row simply shows no picture.
            Ptr<IZylCore> const& zylCore = core();
            Ptr<IImageRepository> const images = zylCore->imageRepository();
            if (!images)
                return QVariant();
            return images->pixmap(zylCore->imagePathResolver()->guiPixmapPath(QStringLiteral("zylonline.png")),
                QSize(kZylIconSide, kZylIconSide));
        }
        break;
    case SettingsColumn:
        if (a_role == Qt::DisplayRole)
            return tr("Настроить...");
        break;
    default:
        break;
    }
    return QVariant();
}

QStringList CAccountsItemModel::stateTexts()
{
    return { tr("Активен"), tr("Не активен") };
}

bool CAccountsItemModel::setData(QModelIndex const& a_index, QVariant const&, int)
{
    if (!a_index.isValid())
        return false;
    Ptr<IAccount> const acc = accountAt(a_index);
    if (acc && a_index.column() == SwitchColumn) {
        // The value passed in is ignored and the current state is flipped: an enabled account
        // becomes disabled whatever the view sent. The whole row is then redrawn, because the
        // state text changes along with the tick.
        acc->enable(!acc->isEnabled());
        refreshAccount(acc);
    }
    return true;
}

Qt::ItemFlags CAccountsItemModel::flags(QModelIndex const& a_index) const
{
    if (!a_index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags const flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return a_index.column() == SwitchColumn ? flags | Qt::ItemIsUserCheckable : flags;
}

void CAccountsItemModel::rebuild()
{
    // The reset covers only the emptying; each account then announces its own row in
    // registerAccount. m_removingAccounts is left alone, so an account still being removed keeps
    // its mark through a rebuild.
    beginResetModel();
    m_registeredAccounts.clear();
    endResetModel();
    Ptr<IIterator<IAccount>> const accounts = wrappedObject()->accountsIterator();
    for (accounts->reset(); accounts->isValid(); accounts->next())
        registerAccount(accounts->value());
    emit updateAccounts();
}

void CAccountsItemModel::registerAccount(AccountPtr a_account)
{
    // Refusing duplicates keeps one row per account, which the assertion in unregAccount relies
    // on.
    if (m_registeredAccounts.contains(a_account))
        return;
    // The new row number equals the old row count: with two rows present, the account becomes row
    // 2.
    int const row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_registeredAccounts.append(a_account);
    endInsertRows();
}

void CAccountsItemModel::unregAccount(AccountPtr a_account)
{
    int const row = m_registeredAccounts.indexOf(a_account);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    int const removedCount = m_registeredAccounts.removeAll(a_account);
    m_removingAccounts.removeAll(a_account);
    ZYL_ASSERT(removedCount == 1);
    endRemoveRows();
}

void CAccountsItemModel::refreshAccount(AccountPtr a_account)
{
    // The account may have lost its row by the time a removal reports back; then there is nothing
    // to redraw.
    int const row = m_registeredAccounts.indexOf(a_account);
    if (row >= 0)
        emit dataChanged(index(row, SwitchColumn), index(row, SettingsColumn));
}

bool CAccountsItemModel::isRegistered(Ptr<IAccount> const& a_account) const
{
    return m_registeredAccounts.contains(a_account);
}

int CAccountsItemModel::rowsNotBeingRemoved() const
{
    return int(std::count_if(m_registeredAccounts.begin(), m_registeredAccounts.end(),
        [this](Ptr<IAccount> const& a_account) { return !m_removingAccounts.contains(a_account); }));
}

void CAccountsItemModel::removeAccounts(QStringList a_ids)
{
    QList<Ptr<IAccount>> chosen;
    for (QString const& id : a_ids) {
        // Unknown ids, repeated ids and accounts already being removed are dropped here, so no
        // removal is started twice.
        Ptr<IAccount> const acc = wrappedObject()->accountById(id);
        if (acc && !m_removingAccounts.contains(acc) && !chosen.contains(acc))
            chosen.append(acc);
    }
    // A removal still running counts as gone: the Zyl account keeps one
    // account that is neither chosen nor being removed.
    auto const keptAccounts = [&] {
        return int(std::count_if(
            m_registeredAccounts.begin(), m_registeredAccounts.end(), [&](Ptr<IAccount> const& a_account) {
                return !m_removingAccounts.contains(a_account) && !chosen.contains(a_account);
            }));
    };
    // Gives up choices from the end until one account stays. With A, B and C listed, C already
    // being removed and A and B chosen, nothing would be kept, so B is dropped and only A is
    // removed. If A is the sole account, the choice becomes empty and nothing happens.
    while (!chosen.isEmpty() && keptAccounts() < 1)
        chosen.removeLast();

    // A removal can end after this model is destroyed; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<CAccountsItemModel> const self(this);
    for (Ptr<IAccount> const& acc : chosen) {
        // The mark is set before remove() is called, so a removal that ends at once still finds a
        // mark to clear.
        m_removingAccounts.append(acc);
        refreshAccount(acc);
        auto const ended = [self, acc] {
            if (self)
                self->removeAccountErrorHandler(acc);
        };
        Ptr<defer::defer_base> const result = acc->remove();
        // Success and failure share one handler: it only clears the mark, and the row itself goes
        // through rebuild or unregAccount.
        result->addCallback(defer::callback::_callback<void>(ended));
        result->addErrback(defer::callback::_callback<void>(ended));
    }
}

void CAccountsItemModel::removeAccountErrorHandler(Ptr<IAccount> const& a_account)
{
    // unregAccount may have cleared the mark already, in which case no redraw is needed.
    if (m_removingAccounts.removeAll(a_account) > 0)
        refreshAccount(a_account);
}
