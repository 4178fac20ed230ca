#pragma once

#include "zylaccount/zylaccountnode.h"
#include "zylaggregator.h"
#include <weftline/notification/notification_error.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/zylutils/counter.h>

#include <QHash>
#include <QMutex>
#include <QString>

ZYL_DECLARE_ERROR(searchContactFailedError);

namespace NKernel {

class CSearchResults;

ZYL_DECLARE_ERROR(searchInProgressError);

// The user's identity over the protocol accounts: one person whose children
// are the accounts, with the contact list, the status and the search.
class CZylAccount : public CZylAccountNode,
                    public CZylAggregator,
                    public virtual IZylAccount,
                    public utils::Counter<CZylAccount>
{
    Q_OBJECT
public:
    CZylAccount(Ptr<CAccountManager> const& a_accountManager, QString const& a_id);
    ~CZylAccount() override;

    // Once, from the factory.
    void init();

    bool isInContactList() const override;
    bool isInZylAccount() const override;
    QString id() const override;
    QString caption() const override;
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
    Ptr<defer::defer_base> remove() override;
    Ptr<IZylCore> core() override;
    Ptr<IZylCore const> core() const override;

    int statusIcon() const override;
    QString statusTextHeader() const override;
    QString statusText() const override;
    bool hasNewMessages() const override;

    Ptr<IIterator<ITalker>> talkersIterator() override;
    Ptr<IConstIterator<ITalker>> talkersIterator() const override;

    Ptr<IAccountManager> accountManager() override;
    Ptr<IZylContactGroup> group(QString const& a_caption) override;
    Ptr<IZylContactGroup> group(QString const& a_caption) const override;
    Ptr<IZylContactGroup> nullGroup() override;
    Ptr<IZylContactGroup> nullGroup() const override;
    Ptr<IZylContactGroup> incomGroup() override;
    Ptr<IZylContactGroup> incomGroup() const override;
    Ptr<IZylContactGroup> defaultGroup() override;
    Ptr<IZylContactGroup> defaultGroup() const override;
    Ptr<IIterator<IZylContactGroup>> groupsIterator(bool a_withInternal) override;
    Ptr<IConstIterator<IZylContactGroup>> groupsIterator(bool a_withInternal) const override;
    Ptr<IAccount> account(AccountBuddy const& a_buddy) override;
    Ptr<IAccount> account(AccountBuddy const& a_buddy) const override;
    Ptr<IIterator<IAccount>> accountsIterator() override;
    Ptr<IConstIterator<IAccount>> accountsIterator() const override;
    Ptr<IIterator<IZylContact>> zylContacts() override;
    Ptr<IConstIterator<IZylContact>> zylContacts() const override;
    Ptr<ISearchResults> search(QString const& a_text) override;
    Ptr<ISearchResults> search(QHash<QString, QVariant> const& a_fields) override;
    Ptr<IZylContactGroup> createNewGroup(QString const& a_caption) override;
    void setStatus(ContactStatus const& a_status) override;
    void setXStatus(int a_icon, QString const& a_header, QString const& a_text) override;
    ContactStatus targetStatus() const override;
    int targetXStatusIcon() const override;
    QString targetXStatusText() const override;
    QString targetXStatusHeader() const override;
    Ptr<defer::defer_base> connect() override;
    Ptr<defer::defer_base> disconnect() override;
    int xStatusIcon() const override;
    QString xStatusText() const override;
    QString xStatusHeader() const override;
    QString storagePath() const override;
    Ptr<ITalker> talker(Buddy const& a_talker, Buddy const& a_account) override;
    QString profile() const override;
    void setProfile(QString const& a_profile) override;
    Ptr<IAccount> accountById(QString const& a_id) override;
    Ptr<IZylContactGroup> groupById(QString const& a_id) override;
    Ptr<IZylContact> zylContactById(QString const& a_id) override;
    Ptr<IContact> contactById(QString const& a_id) override;
    void finishSlicedWork() override;
    ListChange listChange() const override;

    bool IsConnected() const override;
    void enable(bool a_enabled) override;
    bool isEnabled() const override;
    Ptr<defer::defer_base> setAvatar(QByteArray const& a_image) override;

    Ptr<CZylAccount> _zylAccount() override;
    Ptr<CZylAccount const> _zylAccount() const override;
    void signAccountProperiesChanged(Ptr<CAccount> const& a_account) override;
    void unsignAccountProperiesChanged(Ptr<CAccount> const& a_account) override;
    QSet<Ptr<CTalker>> allTalkers() const override;
    std::shared_ptr<CAvatarsRepository> avatars() const override;
    void notifyChangePersonalInfo() override;
    void notifyContactListDataChange() override;
    void storedPropertiesChanged() override;
    Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info) override;

    ContactStatus expectedStatus() const;
    void onAccountConnected(Ptr<CAccount> const& a_account);
    void onAccountDisconnected(Ptr<CAccount> const& a_account);
    void onAccountStatusChanged(Ptr<CAccount> const& a_account, ContactStatus const& a_status);
    Ptr<defer::defer_base> _connect();
    Ptr<defer::defer_base> _disconnect();
    // Sends the stored extended status through every ready account.
    Ptr<defer::defer_base> changeAccountsXStatus();
    // The second step of remove().
    void remove_continue_after_disconnect(Ptr<defer::defer_base> const& a_result);
    Ptr<CSearchResults> _searchResult() const;
    // Drops the results of the search that ended.
    void clearSearch();
    void setWaitAvatar(bool a_wait);
    // contactListLinkChanged() with a_link, contactListDataChanged()
    // without, with a_change as listChange() while it is delivered.
    void announceListChange(ListChange const& a_change, bool a_link);

public slots:
    void onAvatarPropertyChange();

signals:
    // Comes once for each attach or detach of a group or Zyl contact, so 50 contacts attached in a
    // loop give 50 signals. On a detach it is sent before the object leaves its set, and a
    // directly connected slot still finds it there.
    void contactListLinkChanged();
    void contactListDataChanged();
    void contactListChangedByUser(bool a_unmerged);
    void connected();
    void disconnected();
    void accountConnected(AccountPtr a_account);
    void accountDisconnected(AccountPtr a_account);

private:
    // The search of a_results is over: found is whether an account's search
    // succeeded.
    void endSearch(Ptr<CSearchResults> const& a_results, bool a_found);
    // Asks every account to add a new group, telling each refusal.
    void addToAccounts(Ptr<CZylContactGroup> const& a_group);

    // The history's worker thread asks the storage folder, so the id is
    // read and written under a lock.
    mutable QMutex m_idLock;
    QString m_id;
    Ptr<CSearchResults> m_searchResults;
    bool m_connectionWanted;
    ContactStatus m_targetStatus;
    int m_xStatusIcon;
    QString m_xStatusText;
    QString m_xStatusHeader;
    bool m_isConnectedNow;
    bool m_waitAvatar;
    ListChange m_listChange;
    // Each enabled account's avatar when the own picture was sent, by id:
    // only a different one is the new picture.
    QHash<QString, QString> m_avatarsAtRequest;
};

} // namespace NKernel
