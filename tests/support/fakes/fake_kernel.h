#pragma once

#include "null_contactlist.h"
#include "null_kernel.h"
#include <weftline/reference/weak.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/izylaccount.h>

#include <QObject>

// A kernel core whose parent is the application and whose services are
// the ones the test sets.
class CFakeZylCore : public CNullZylCore
{
public:
    explicit CFakeZylCore(Ptr<IZylApplication> const& a_application = Ptr<IZylApplication>());

    Ptr<IAccountManager> accountManager() override;
    Ptr<IPluginManager> pluginManager() override;
    Ptr<IMessagePool> messagePool() override;
    QString zylStoragePath() const override;
    Ptr<IZylApplication> application() override;

    Ptr<IAccountManager> accounts;
    // Weak: the manager's parent link points back at the core.
    weak_link<IPluginManager> manager;
    Ptr<IMessagePool> pool;
    QString storage;
};

// The account manager with the active account the test sets and the four
// account signals, which the test emits.
class CFakeAccountManager : public CNullAccountManager
{
    Q_OBJECT
public:
    Ptr<IZylAccount> activeZylAccount() override;

    Ptr<IZylAccount> active;

signals:
    void zylAccountCreated(ZylAccountPtr a_account);
    void zylAccountRemoved(ZylAccountPtr a_account);
    void zylAccountActivated(ZylAccountPtr a_account);
    void zylAccountDeactivated(ZylAccountPtr a_account);
};

// A Zyl account with the folder and id the test gives.
class CFakeZylAccount : public CNullZylAccount
{
public:
    explicit CFakeZylAccount(QString a_folder = QString(), QString a_id = QStringLiteral("zyl://me"));

    QString id() const override;
    QString storagePath() const override;

private:
    QString m_folder;
    QString m_id;
};
