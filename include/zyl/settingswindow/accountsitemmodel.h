#pragma once

#include <weftline/plugin/cobjectwrapper.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The protocol accounts of one Zyl account, one row each: a box that
// switches the account, its state, its uin with the protocol's icon, and
// the cell that opens its connection settings. It removes accounts too,
// marking each as being removed until its removal has ended, and always
// keeps one account that is neither.
class CAccountsItemModel : public QAbstractTableModel, private CObjectWrapper<IZylAccount>
{
    Q_OBJECT

public:
    CAccountsItemModel(Ptr<IZylAccount> const& a_zylAccount, QObject* a_parent);
    ~CAccountsItemModel() override;

    int rowCount(QModelIndex const& a_parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& a_parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& a_index, int a_role = Qt::DisplayRole) const override;
    // Column 0 switches the account whatever the value; the others change
    // nothing.
    bool setData(QModelIndex const& a_index, QVariant const& a_value, int a_role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& a_index) const override;

    // Starts removing the accounts of these ids, in list order, leaving at
    // least one account that is neither asked for nor already being removed.
    void removeAccounts(QStringList a_ids);
    bool isRegistered(Ptr<IAccount> const& a_account) const;
    // The number of rows whose account is not being removed.
    int rowsNotBeingRemoved() const;
    void removeAccountErrorHandler(Ptr<IAccount> const& a_account);
    // The texts of the state column: switched on, switched off.
    static QStringList stateTexts();

signals:
    void updateAccounts();

public slots:
    void registerAccount(AccountPtr a_account);
    void unregAccount(AccountPtr a_account);
    void refreshAccount(AccountPtr a_account);
    void rebuild();

private:
    Ptr<IAccount> accountAt(QModelIndex const& a_index) const;

    QList<Ptr<IAccount>> m_registeredAccounts;
    QList<Ptr<IAccount>> m_removingAccounts;
};
