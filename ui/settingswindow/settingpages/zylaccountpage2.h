#pragma once

#include "settingspage.h"
#include "ui_zylaccountpage2.h"
#include <zyl/kernel/iaccount.h>
#include <zyl/protocol/iaccountsettings.h>
#include <zyl/startup/loginpropertyeditor.h>

#include <QModelIndex>
#include <QPointer>

class CAccountsItemModel;
class QListWidgetItem;
class QShowEvent;

// The protocol accounts of the active Zyl account (switch, add, remove, edit
// their connection settings in a window of its own) and the Zyl account's
// avatar. What depends on the account is set up at the first show with an
// active one.
class CZylAccountPage2 : public TSettingsPage<Ui::CZylAccountPage2Class>
{
    Q_OBJECT

public:
    CZylAccountPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);
    // The editor window is bound to this page: it goes with it.
    ~CZylAccountPage2() override;

    CLoginPropertyEditor* propertyEditor() const { return m_propertyEditor; }

protected:
    void showEvent(QShowEvent* a_event) override;
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private slots:
    // Enabled while two accounts are not being removed: one always stays.
    void refreshRemoveButton();
    void onAccountItemClicked(QModelIndex const& a_index);
    void ConnectToAccountSignals();
    void onAvatarChanged();
    void onAccountSettingsSuccessClicked(AccountSettings a_hash);
    // Moving through the list picks nothing: a click or Enter does.
    void onAvatarPicked(QListWidgetItem* a_item);
    void onLoadImageClicked();
    void onAddAccount();
    void onRemoveAccount();

private:
    void initAccountsModel();
    void setAvatarList();
    void setAvatar(QString const& a_path);
    QString avatarsCollection() const;

    CAccountsItemModel* m_accountsItemModel = nullptr;
    Ptr<IAccount> m_account;
    QPointer<CLoginPropertyEditor> m_propertyEditor;
    bool m_initialized = false;
    QString m_avatarPath;
};
