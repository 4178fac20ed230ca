/*
 * Declares the manager that owns the kernel's Zyl accounts and the factories for its objects.
 * Other code works through the IAccountManager interface, whose getters return interfaces; the
 * getters with a leading underscore return the same objects as concrete classes. Changes to the
 * list and to the active account are announced by the signals, which are emitted directly from the
 * call that made the change.
 */
#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/zylutils/counter.h>

#include <QList>

namespace NKernel {

class CAccountFactory;
class CContactFactory;
class CZylAccount;
class CZylAccountFactory;
class CZylContactFactory;
class CZylContactGroupFactory;
class CZylCore;

// The Zyl accounts of the kernel, the active one, and the object factories.
class CAccountManager : public CSmartObjectEx<CZylCore>,
                        public CopyLogger,
                        public virtual IAccountManager,
                        public utils::Counter<CAccountManager>
{
    Q_OBJECT
public:
    explicit CAccountManager(Ptr<CZylCore> const& a_core);
    ~CAccountManager() override;

    // Makes the five factories.
    void init();

    Ptr<IIterator<IZylAccount>> zylAccounts() override;
    Ptr<IConstIterator<IZylAccount>> zylAccounts() const override;
    // Null when no account has the id.
    Ptr<IZylAccount> findZylAccountById(QString const& a_id) override;
    // Null while no account is active.
    Ptr<IZylAccount> activeZylAccount() override;
    bool setActiveZylAccount(Ptr<IZylAccount> const& a_account) override;
    bool unsetActiveZylAccount() override;
    Ptr<IZylCore> core() override;
    Ptr<IZylAccountFactory> zylAccountFactory() override;
    Ptr<IAccountFactory> accountFactory() override;
    Ptr<IZylContactFactory> zylContactFactory() override;
    Ptr<IZylContactGroupFactory> groupFactory() override;
    Ptr<IContactFactory> contactFactory() override;

    Ptr<CZylCore> _core() const;
    Ptr<CZylAccountFactory> _zylAccountFactory() const;
    Ptr<CAccountFactory> _accountFactory() const;
    Ptr<CZylContactFactory> _zylContactFactory() const;
    Ptr<CContactFactory> _contactFactory() const;
    Ptr<CZylContactGroupFactory> _groupFactory() const;

    void addZylAccount(Ptr<CZylAccount> const& a_account);
    void onZylAccountCreated(Ptr<IZylAccount> const& a_account);
    // The account must be in the list; an unknown one fails an assertion.
    void removeZylAccount(Ptr<CZylAccount> const& a_account);

signals:
    // A connection made with the SIGNAL macro matches by text, so it must spell the parameter as
    // ZylAccountPtr, not as the template type.
    void zylAccountCreated(ZylAccountPtr a_account);
    void zylAccountActivated(ZylAccountPtr a_account);
    void zylAccountDeactivated(ZylAccountPtr a_account);
    void zylAccountRemoved(ZylAccountPtr a_account);

private:
    void emitZylAccountCreated(Ptr<IZylAccount> a_account);
    void emitZylAccountActivated(Ptr<IZylAccount> a_account);
    void emitZylAccountDeactivated(Ptr<IZylAccount> a_account);
    void emitAccountRemoved(Ptr<IZylAccount> a_account);

    Ptr<CZylAccountFactory> m_zylAccountFactory;
    Ptr<CAccountFactory> m_accountFactory;
    Ptr<CZylContactFactory> m_zylContactFactory;
    Ptr<CContactFactory> m_contactFactory;
    Ptr<CZylContactGroupFactory> m_groupFactory;
    // Null or one of the accounts in m_accounts: setting checks the list, and removal clears this
    // first.
    Ptr<CZylAccount> m_activeZylAccount;
    QList<Ptr<IZylAccount>> m_accounts;
};

} // namespace NKernel
