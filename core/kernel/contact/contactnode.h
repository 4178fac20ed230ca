#pragma once

#include "initialize.h"
#include "smallset.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/zylutils/ptrowner.h>

namespace NKernel {

class CAccount;
class CAccountManager;
class CAccountNode;
class CContact;
class CZylAccount;
class CZylContact;
class CZylContactGroup;
class CZylCore;

// The lowest layer of a protocol contact: its account, its merged contact
// and the user groups it is shown in.
class CContactNode : public CSmartObjectEx<CZylContact>, public CInitialize, public CopyLogger
{
public:
    explicit CContactNode(Ptr<CAccount> const& a_account);
    ~CContactNode() override;

    // The whole contact this node is part of.
    virtual Ptr<CContact> _contact() = 0;
    virtual Ptr<CContact const> _contact() const = 0;

    Ptr<CAccount> _account() const;
    // Null when gone.
    Ptr<CZylAccount> _zylAccount() const;
    Ptr<CZylCore> _core() const;
    Ptr<CAccountManager> _accountManager() const;
    Ptr<CZylContact> _zylContact() const;
    bool isAttachedToZylContact() const;
    bool isAttachedToAccount() const;

    // A copy of the groups: it shares their array and costs no allocation.
    CSmallSet<Ptr<CZylContactGroup>> allGroups() const;
    void addGroup(Ptr<CZylContactGroup> const& a_group);
    void removeGroup(Ptr<CZylContactGroup> const& a_group);
    void setGroups(CSmallSet<Ptr<CZylContactGroup>> const& a_groups);
    void changeGroup(Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to);

    // Into the Zyl account's incoming group when in no group.
    void addToIncoming();
    // Out of the merged contact list, without asking the server.
    void softRemove();

    void onAttachedToAccount(CAccountNode* a_account);
    void onDetachedFromAccount(CAccountNode* a_account);
    void onAttachedToZylContact(Ptr<CZylContact> const& a_zylContact);
    void onDetachedFromZylContact(Ptr<CZylContact> const& a_zylContact);
    // Points the merged-contact link, without a check or a signal.
    void _setZylContact(Ptr<CZylContact> const& a_zylContact);

private:
    struct Links;

    // Both signals of a change of the contact's groups.
    void announceGroupsChanged();

    auto_ref<Links> m_links;
    bool m_isAttachedToAccount;
};

} // namespace NKernel
