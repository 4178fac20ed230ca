#pragma once

#include "initialize.h"
#include "smallset.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/zylutils/ptrowner.h>

#include <functional>

namespace NKernel {

class CAccountManager;
class CContact;
class CZylAccount;
class CZylAccountNode;
class CZylContact;
class CZylContactGroup;
class CZylCore;

// The lower layer of a Zyl contact: its protocol contacts and the groups
// they give it.
class CZylContactNode : public CSmartObjectEx<CZylAccount>, public CopyLogger, public CInitialize
{
public:
    explicit CZylContactNode(Ptr<CZylAccount> const& a_zylAccount);
    ~CZylContactNode() override;

    // The whole Zyl contact this node is part of.
    virtual Ptr<CZylContact> thisZylContact() = 0;
    virtual Ptr<CZylContact> _zylContact() = 0;
    virtual void signZylGroupUpdateProperties(Ptr<CZylContactGroup> const& a_group);
    virtual void unsignZylGroupUpdateProperties(Ptr<CZylContactGroup> const& a_group);
    virtual void signContactUpdateProperties(Ptr<CContact> const& a_contact);
    virtual void unsignContactUpdateProperties(Ptr<CContact> const& a_contact);

    // Copies that share the arrays and cost no allocation.
    CSmallSet<Ptr<CZylContactGroup>> allGroups() const;
    CSmallSet<Ptr<CContact>> allContacts() const;
    void forAllGroups(std::function<void(Ptr<CZylContactGroup>)> const& a_function) const;
    void forAllContacts(std::function<void(Ptr<CContact>)> const& a_function) const;
    // Null when gone.
    Ptr<CZylAccount> _zylAccount() const;
    Ptr<CZylCore> _core() const;
    Ptr<CAccountManager> _accountManager() const;
    bool isAttachedToZylAccount() const;

    void attachContact(Ptr<CContact> const& a_contact);
    // With a_updateGroups the groups are derived again at once.
    void detachContact(Ptr<CContact> const& a_contact, bool a_updateGroups);
    void updateGroups();
    void attachedZylGroup(Ptr<CZylContactGroup> const& a_group);
    void detachedZylGroup(Ptr<CZylContactGroup> const& a_group);
    void onAttachedToZylAccount(Ptr<CZylAccountNode> const& a_zylAccount);
    void onDetachedFromZylAccount(Ptr<CZylAccountNode> const& a_zylAccount);

private:
    struct Links;

    // contactListLinkChanged() of the Zyl account, while it lives, for the
    // contact that joined or left.
    void emitLinkChanged(Ptr<CContact> const& a_contact);

    auto_ref<Links> m_links;
    bool m_isAttachedToZylAccount;
};

} // namespace NKernel
