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
// with what the plug-in reported of each. Kept in memory only.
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
    void removeAllProtocolInfo(Ptr<CAccount> const& a_account);

private:
    QMap<Ptr<CAccount>, QList<ProtocolGroupInfo>> m_protocolsInfo;
};

} // namespace NKernel
