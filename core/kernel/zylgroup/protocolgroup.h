#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/protocol/protocolrecords.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVariant>

namespace NKernel {

class CAccount;
class CZylContactGroup;

// The protocol groups that stand for one user group, per protocol account,
// with what the plug-in reported of each. The ids an account's server held
// at its last sign-off, or when the profile was saved, are kept until its
// next list tells whether the group is still there, renamed or deleted
// elsewhere.
class CProtocolGroup
{
public:
    // Equal by id alone, compared as group ids.
    struct ProtocolGroupInfo
    {
        QVariant id;
        QHash<QString, QVariant> groupInfo;

        friend bool operator==(ProtocolGroupInfo const& a_left, ProtocolGroupInfo const& a_right)
        {
            return CGroupId(a_left.id) == CGroupId(a_right.id);
        }
    };

    CProtocolGroup();
    virtual ~CProtocolGroup();

    QSet<Ptr<CAccount>> allAccounts() const;
    bool hasAnyProtocolInfo(Ptr<CAccount> const& a_account) const;
    QSet<CGroupId> protocolGroupIds(Ptr<CAccount> const& a_account) const;
    // The earliest id still present; invalid when none.
    QVariant anyProtocolGroupId(Ptr<CAccount> const& a_account) const;
    bool hasProtocolInfo(Ptr<CAccount> const& a_account, QVariant const& a_id) const;
    QHash<QString, QVariant> protocolInfo(Ptr<CAccount> const& a_account, QVariant const& a_id) const;
    void addProtocolInfo(Ptr<CAccount> const& a_account, QVariant const& a_id, QHash<QString, QVariant> const& a_info);
    void updateProtocolInfo(
        Ptr<CAccount> const& a_account, QVariant const& a_id, QHash<QString, QVariant> const& a_info);
    void removeProtocolInfo(Ptr<CAccount> const& a_account, QVariant const& a_id);
    void moveProtocolInfo(Ptr<CAccount> const& a_account, Ptr<CZylContactGroup> const& a_target);
    // Keeps the account's ids as former ones.
    void removeAllProtocolInfo(Ptr<CAccount> const& a_account);

    QSet<CGroupId> formerProtocolGroupIds(Ptr<CAccount> const& a_account) const;
    // The ids of every account, present and former.
    QMap<Ptr<CAccount>, QSet<CGroupId>> allProtocolGroupIds() const;
    // An id the account held before this run; none while it holds the id.
    void addFormerProtocolGroupId(Ptr<CAccount> const& a_account, QVariant const& a_id);
    bool hasAnyFormerProtocolGroupId() const;
    void forgetFormerProtocolGroupIds(Ptr<CAccount> const& a_account);

protected:
    // The ids the group's node in the list's file keeps changed.
    virtual void protocolIdsChanged() = 0;

private:
    void forgetFormerProtocolGroupId(Ptr<CAccount> const& a_account, QVariant const& a_id);

    QMap<Ptr<CAccount>, QList<ProtocolGroupInfo>> m_protocolsInfo;
    QHash<Ptr<CAccount>, QSet<CGroupId>> m_formerIds;
};

} // namespace NKernel
