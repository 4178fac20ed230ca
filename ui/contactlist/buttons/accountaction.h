#pragma once

#include <weftline/reference/ptr.h>

#include <QAction>

class IAccount;

// A protocol account on the accounts tool bar: its protocol icon, greyed
// while offline, hidden while the account is disabled; triggering it opens
// the account's status menu at the cursor.
class CAccountAction : public QAction
{
    Q_OBJECT
public:
    CAccountAction(Ptr<IAccount> account, QObject* parent);

    Ptr<IAccount> const& account() const { return m_account; }

public slots:
    void onTriggered();
    void updateIcon();

private:
    Ptr<IAccount> m_account;
};
