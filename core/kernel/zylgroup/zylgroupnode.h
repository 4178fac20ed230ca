#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/zylutils/ptrowner.h>

#include <QSet>

#include <functional>
#include <vector>

namespace NKernel {

class CAccountManager;
class CZylAccount;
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
    // A snapshot of the live members, taken in one step.
    QSet<Ptr<CZylContact>> allZylContacts() const;
    // The members alive now, in no order, without the set's hashing: a
    // list's model walks groups of tens of thousands after each change.
    std::vector<Ptr<CZylContact>> zylContactsSnapshot() const;
    void forAllZylContact(std::function<void(Ptr<CZylContact>)> const& a_function) const;

    void onAttachedToZylAccount(Ptr<CZylAccount> const& a_zylAccount);
    void onDetachedFromZylAccount(Ptr<CZylAccount> const& a_zylAccount);
    void onAttachedToZylContact(Ptr<CZylContact> const& a_zylContact);
    void onDetachedFromZylContact(Ptr<CZylContact> const& a_zylContact);

private:
    struct Links;

    auto_ref<Links> m_links;
    bool m_isAttachedToZylAccount;
};

} // namespace NKernel
