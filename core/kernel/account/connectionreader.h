#pragma once

#include "account/accountnode.h"
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/textconvertor/smile_table.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IContact;

namespace NKernel {

class CMessageFactory;

// The receiving half of a protocol account: what its plug-in connection
// reports comes back here, and the account's connection settings live here.
class CConnectionReader : public CAccountNode, public virtual IAccountInternal
{
public:
    CConnectionReader(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount);
    ~CConnectionReader() override;

    QList<QString> settings(bool a_nonLocalOnly) const override;
    AccountSettings settingsHash() const override;
    QVariant setting(QString const& a_key) const override;
    void setSetting(QString const& a_key, QVariant const& a_value, bool a_local) override;
    void setSettingsHash(AccountSettings const& a_settings) override;

    void onStateChanged() override;
    void onStatusChanged(quint64 a_cookie) override;
    void onContactListLoaded() override;
    void onContactStatusChanged(QString const& a_uin, ContactStatus a_status) override;
    void onGroupAdded(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie) override;
    void onGroupUpdated(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie) override;
    void onGroupRemoved(QVariant const& a_gid, quint64 a_cookie) override;
    void onContactAdded(QString const& a_uin, QVariant const& a_gid, QHash<QString, QVariant> const& a_props,
        quint64 a_cookie) override;
    void onContactUpdated(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie) override;
    void onContactMoved(
        QString const& a_uin, QVariant const& a_fromGid, QVariant const& a_toGid, quint64 a_cookie) override;
    void onContactRemoved(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie) override;
    QHash<QString, QVariant> contactInfo(QString const& a_uin) override;
    int xStatusIcon() const override;
    QString xStatusText() const override;
    QString xStatusHeader() const override;
    void onMessageSended(quint64 a_cookie) override;
    void onMessageReceived(QString const& a_uin, QHash<QString, QVariant> const& a_record) override;
    void onRequest(IConnectionRequest* a_request) override;
    void onWriteNotify(QString const& a_uin, bool a_typing) override;
    void onContactFound(QString const& a_uin, QHash<QString, QVariant> const& a_props) override;
    void onSearchEnded(quint64 a_cookie, int a_count) override;
    void onSuccess(quint64 a_cookie) override;
    void onError(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code) override;

    // Called when the settings store changes.
    virtual void onSettingsChanged();
    // The connection's state; 0 without a connection.
    virtual int state() const = 0;
    virtual void onLoading() = 0;
    virtual void onConnected() = 0;
    virtual void onDisconnected(bool a_wasConnected) = 0;

    // How many contacts of a list just in are placed in a turn.
    static constexpr size_t kListPlacingSlice = 2000;

    // True from the server's end of its list; its watchers are told once its
    // contacts are all placed.
    bool isContactListLoaded() const;
    // The contacts whose groups a renamed server group brings in line in
    // one turn at most; the rest follow in the next turns.
    static constexpr int kRegroupSlice = 1000;
    // Brings the rest of the pending rename's contacts in line at once:
    // every change of the list that follows, and every edit sent, sees
    // the rename whole.
    void finishRegroup();
    // The rename's contacts and the list's placing, each finished at once.
    void finishSlicedWork();
    // Drops what the server's list gave the account.
    void onContactListUnloaded();
    // Forgets what the connection told: presences, protocol groups, ids;
    // nothing once the quit has begun.
    void clearAfterDisconnect();

    // Each announces a change of the settings store as its mode says.
    bool blockSettingsNotify();
    bool delaySettingsNotify();
    void unblockSettingsNotify();
    void undelaySettingsNotify();
    void emitSettingsChanged();

    // Completes the pending operation of the cookie.
    void onActionSuccess(quint64 a_cookie);
    // Fails the cookie's operation: the report named what the kernel does
    // not know.
    void onConnectionError(quint64 a_cookie);

    // A search of this account runs; the writer raises and lowers it.
    void beginSearch();
    void endSearch();
    bool isInSearch() const;
    // The sender's smile table; null, with a warning, when the smiles
    // plug-in gives none.
    Ptr<ISmileTable const> smileTable(Ptr<IContact> const& a_contact) const;
    Ptr<CMessageFactory> _messageFactory() const;
    // Empty when the charset names no codec.
    QString detectMimeType(QByteArray const& a_text, QByteArray const& a_charset) const;
    QString convertToPlaintText(QByteArray const& a_text, QString const& a_mime, QByteArray const& a_charset) const;

protected:
    // The account was signed in elsewhere since it last started connecting.
    bool isLoggedInElsewhere() const;
    // The user has been told that the connection was lost and that the
    // program connects again; true until the account is connected.
    bool isReconnectingAfterLoss() const { return m_reconnectingAfterLoss; }
    // The account's contact of the uin, found or made, not taken into the
    // list.
    Ptr<CContact> createContact(Uin const& a_uin);
    void forAllContacts(std::function<void(Ptr<CContact> const&)> const& a_function) const;

private:
    enum ESettingsNotifyType
    {
        NotifyImmediate = 0,
        NotifyBlock = 1,
        NotifyDelay = 2,
        NotifyWait = 3,
    };

    // A group made anew takes the properties and flags of a_propertiesFrom.
    Ptr<CZylContactGroup> createGroup(
        QString const& a_caption, Ptr<CZylContactGroup> const& a_propertiesFrom = nullptr);
    // The user group this account's server held under the id before this
    // session; null when none.
    Ptr<CZylContactGroup> formerGroup(QVariant const& a_gid);
    // Removes a user group that no contact and no account needs.
    void checkGroup(Ptr<CZylContactGroup> const& a_group);
    // A user group that no account needs.
    static bool isRemovableGroup(Ptr<CZylContactGroup> const& a_group);
    void removeUnusedGroup(Ptr<CZylContactGroup> const& a_group);
    // The server's item of the contact kept without a group under an id
    // its list lacks.
    bool isOrphanItem(Ptr<CContact> const& a_contact, QVariant const& a_gid) const;
    // The user groups the contact, if the account has it already, was in
    // before the server's list placed it: loaded from the file, or left
    // from the last session.
    void noteGroupsBeforeList(Ptr<CContact> const& a_contact);
    // A group the server's list holds under a new caption was renamed
    // elsewhere, or here before the rename was saved: its contacts came
    // under the new caption, and the group of the old one, held by no
    // server and no contact now, goes.
    void removeGroupsLeftByList();
    // A contact of the uin taken into the account's list under the id.
    Ptr<CContact> createContact(Uin const& a_uin, QVariant const& a_gid);
    void addContactGroup(Ptr<CContact> const& a_contact, QVariant const& a_gid);
    void removeContactGroup(Ptr<CContact> const& a_contact, QVariant const& a_gid);
    void replaceContactGroup(Ptr<CContact> const& a_contact, QVariant const& a_from, QVariant const& a_to);
    void setContactProtocolInfo(Ptr<CContact> const& a_contact, QHash<QString, QVariant> const& a_props);
    // onGroupUpdated's move of a renamed protocol group to the user group
    // of its new caption.
    void moveRenamedGroup(Ptr<CZylContactGroup> const& a_old, QVariant const& a_gid, QString const& a_caption,
        QHash<QString, QVariant> const& a_props);

    // Places at most a_budget of the list's contacts in their groups,
    // offline unless the server spoke of them; once the last is, tells the
    // watchers.
    void placeListSlice(size_t a_budget = kListPlacingSlice);
    // Forgets the contacts still to be placed.
    void dropListPlacing();

    // The contacts of a rename still to be brought in line, and the old
    // group, removed once none of them is in it.
    struct Regroup
    {
        std::vector<Ptr<CContact>> contacts;
        size_t next = 0;
        Ptr<CZylContactGroup> old;
        // A contact brought in line is still in the old group.
        bool oldInUse = false;
    };
    // At most a_budget of the pending rename's contacts; the old group is
    // checked after the last.
    void regroupSlice(int a_budget);
    // The quit has begun: the process ends with this session.
    bool isEndingWithTheProcess() const;

    std::unique_ptr<Regroup> m_regroup;
    // Those of noteGroupsBeforeList since the list began to come.
    QSet<Ptr<CZylContactGroup>> m_groupsBeforeList;
    // formerGroup's groups by id, made at its first call of a list: a walk
    // over every group for each group of the list held the sign-on of 1,000
    // groups for a fifth of a second.
    std::optional<QHash<CGroupId, Ptr<CZylContactGroup>>> m_formerGroups;
    // The next slice is asked for: one slice a turn.
    bool m_regroupQueued = false;
    int m_previousState;
    int m_settingsNotifyType;
    AccountSettings m_settings;
    bool m_isContactListLoaded;
    bool m_inSearch;
    bool m_loggedInElsewhere;
    bool m_connectionErrorShown;
    bool m_reconnectingAfterLoss = false;
    // The contacts of the list just in, each let go once placed.
    std::vector<Ptr<CContact>> m_listPlacing;
    size_t m_listPlaced = 0;
    QTimer m_listPlacingTurn;
};

} // namespace NKernel
