#pragma once

#include "actionmanager.h"
#include "initialize.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/protocolrecords.h>
#include <zyl/zylutils/ptrowner.h>

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace NKernel {

class CAccount;
class CAccountManager;
class CAvatarsRepository;
class CContact;
class CZylAccount;
class CZylContact;
class CZylContactGroup;
class CZylCore;

// A Zyl account's protocol accounts by address and by protocol, and its Zyl
// contacts by uuid, all held weakly.
class CZylAccountCache
{
public:
    CZylAccountCache();
    CZylAccountCache(CZylAccountCache const&) = delete;
    CZylAccountCache& operator=(CZylAccountCache const&) = delete;
    virtual ~CZylAccountCache();

    void addAccount(Ptr<CAccount> const& a_account, AccountBuddy const& a_buddy);
    void addTemplateAccount(Ptr<CAccount> const& a_account, Protocol const& a_protocol);
    void addZylContact(Ptr<CZylContact> const& a_zylContact, QUuid const& a_uuid);
    Ptr<CAccount> getAccount(AccountBuddy const& a_buddy) const;
    Ptr<CAccount> getTemplateAccount(Protocol const& a_protocol) const;
    Ptr<CZylContact> getZylContact(QUuid const& a_uuid);

private:
    mutable weak_map<AccountBuddy, CAccount> m_accounts;
    mutable weak_map<Protocol, CAccount> m_templateAccounts;
    weak_map<QUuid, CZylContact> m_zylContacts;
};

// The lower layer of a Zyl account: its protocol accounts, Zyl contacts and
// groups, the special groups, the id caches, the action manager and the
// avatar repository.
class CZylAccountNode : public CSmartObjectEx<CAccountManager>, public CInitialize, public CopyLogger
{
public:
    explicit CZylAccountNode(Ptr<CAccountManager> const& a_accountManager);
    ~CZylAccountNode() override;

    // Makes and attaches the special groups.
    void init();

    // The whole Zyl account this node is part of.
    virtual Ptr<CZylAccount> _zylAccount() = 0;
    virtual Ptr<CZylAccount const> _zylAccount() const = 0;
    virtual void signAccountProperiesChanged(Ptr<CAccount> const& a_account);
    virtual void unsignAccountProperiesChanged(Ptr<CAccount> const& a_account);
    virtual void signGroupProperiesChanged(Ptr<CZylContactGroup> const& a_group);
    virtual void unsignGroupProperiesChanged(Ptr<CZylContactGroup> const& a_group);
    virtual void signZylContactProperiesChanged(Ptr<CZylContact> const& a_zylContact);
    virtual void unsignZylContactProperiesChanged(Ptr<CZylContact> const& a_zylContact);

    // Null when gone.
    Ptr<CAccountManager> _accountManager() const;
    Ptr<CZylCore> _core() const;
    CZylAccountCache* _cache() const;
    std::shared_ptr<CAvatarsRepository> _avatars() const;
    CActionManager* _actionManager();
    Ptr<CZylContactGroup> _incomingGroup() const;
    Ptr<CZylContactGroup> _nullGroup() const;
    Ptr<CZylContactGroup> _invisibleGroup() const;
    Ptr<CZylContactGroup> _ignoredGroup() const;

    void attachAccount(Ptr<CAccount> const& a_account);
    void detachAccount(Ptr<CAccount> const& a_account);
    void attachZylContact(Ptr<CZylContact> const& a_zylContact);
    void detachZylContact(Ptr<CZylContact> const& a_zylContact);
    // An internal group is no ordinary group.
    void attachGroup(Ptr<CZylContactGroup> const& a_group, bool a_internal);
    void detachGroup(Ptr<CZylContactGroup> const& a_group);

    void _cacheAccountById(QString const& a_id, Ptr<CAccount> const& a_account);
    void _cacheContactById(QString const& a_id, Ptr<CContact> const& a_contact);
    void _cacheZylContactById(QString const& a_id, Ptr<CZylContact> const& a_zylContact);
    void _cacheGroupById(QString const& a_id, Ptr<CZylContactGroup> const& a_group);
    Ptr<CAccount> _accountById(QString const& a_id);
    Ptr<CContact> _contactById(QString const& a_id);
    Ptr<CZylContact> _zylContactById(QString const& a_id);
    Ptr<CZylContactGroup> _groupById(QString const& a_id);

    Ptr<CAccount> _account(QString const& a_id) const;
    Ptr<CAccount> _account(AccountUin const& a_uin, Network const& a_network) const;
    Ptr<CZylContact> _zylContact(QUuid const& a_uuid);
    Ptr<CZylContactGroup> _group(QString const& a_caption, Qt::CaseSensitivity a_sensitivity) const;

    QSet<Ptr<CAccount>> allAccounts() const;
    QSet<Ptr<CZylContact>> allZylContacts() const;
    QSet<Ptr<CZylContactGroup>> allZylGroups() const;
    QSet<Ptr<CZylContactGroup>> allZylGroupsWithInternal() const;
    // Over the live sets, which the function must not change.
    void forAllAccounts(std::function<void(Ptr<CAccount>)> const& a_function) const;
    void forAllGroups(std::function<void(Ptr<CZylContactGroup>)> const& a_function) const;
    void forAllZylContacts(std::function<void(Ptr<CZylContact>)> const& a_function) const;

private:
    struct Links;

    // contactListLinkChanged() of the Zyl account, while it lives.
    void emitLinkChanged(IZylAccount::ListChange const& a_change);

    auto_ref<Links> m_links;
};

} // namespace NKernel
