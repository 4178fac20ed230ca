#pragma once

#include "contact/contactnode.h"
#include "smallset.h"
#include "talker.h"
#include <zyl/protocol/protocolrecords.h>

#include <QSet>

namespace NKernel {

// A protocol contact with its uin and the server groups it is listed in;
// its user groups follow those ids.
class CProtocolContact : public CContactNode, public CTalker
{
public:
    CProtocolContact(Ptr<CAccount> const& a_account, Uin const& a_uin);
    ~CProtocolContact() override;

    QString _uin() const override;
    Network _network() const;
    Protocol _protocol() const;

    QSet<CGroupId> groupIds() const;
    void addGroupId(CGroupId const& a_id);
    void removeGroupId(CGroupId const& a_id);
    void clearGroupIds();
    // Takes the id, in place of the null one when it is a group's, and
    // leaves the groups as they are, for the list's placing to recompute.
    void holdGroupId(CGroupId const& a_id);
    // Recomputes the user groups from the ids.
    void syncGroupIds();
    // The group carries one of the contact's ids for its account.
    bool hasProtocolGroup(Ptr<CZylContactGroup> const& a_group) const;
    // The server's group id of an item listed under a group its list lacks:
    // the contact shows without a group, and its edits reach that item.
    CGroupId orphanGroupId() const;
    void setOrphanGroupId(CGroupId const& a_id);

private:
    Uin m_uin;
    CSmallSet<CGroupId> m_groupIds;
    CGroupId m_orphanGroupId;
};

} // namespace NKernel
