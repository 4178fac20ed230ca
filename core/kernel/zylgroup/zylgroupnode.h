#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/zylutils/ptrowner.h>

#include <QSet>

namespace NKernel {

class CAccountManager;
class CZylAccount;
class CZylAccountNode;
class CZylContact;
class CZylCore;

// The lower layer of a contact-list group: its Zyl account and its member
// Zyl contacts, held weakly.
class CZylGroupNode : public CSmartObjectEx<CZylAccount>
{
public:
    explicit CZylGroupNode(Ptr<CZylAccount> const& a_zylAccount);
    ~CZylGroupNode() override;

    virtual void signZylContactPropertiesChanged(Ptr<CZylContact> const& a_zylContact);
    virtual void unsignZylContactPropertiesChanged(Ptr<CZylContact> const& a_zylContact);

    // Null when gone.
    Ptr<CZylAccount> _zylAccount() const;
    Ptr<CZylCore> _core() const;
    Ptr<CAccountManager> _accountManager() const;
    bool isAttachedToZylAccount() const;
    // A snapshot of the live members.
    QSet<Ptr<CZylContact>> allZylContacts() const;

    void attachedZylContact(Ptr<CZylContact> const& a_zylContact);
    void detachedZylContact(Ptr<CZylContact> const& a_zylContact);
    void onAttachedToZylAccount(Ptr<CZylAccountNode> const& a_zylAccount);
    void onDetachedFromZylAccount(Ptr<CZylAccountNode> const& a_zylAccount);

private:
    struct Links;

    auto_ref<Links> m_links;
    bool m_isAttachedToZylAccount;
};

} // namespace NKernel
