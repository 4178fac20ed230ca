#pragma once

#include "mrimcontactlistitem.h"
#include "requests/mrimdefaulthandler.h"

namespace NZylNetwork::NMailRu {

// One edit of the server contact list: an add (0x1019) or a modify
// (0x101B) of the entry as it should be. A successful acknowledgement is
// merged into the connection's mirror, whose signals tell the kernel; any
// other status fails the query and leaves the mirror as it was. Exactly one
// edit operation is chosen before start().
class CRosterEditQuery : public CMrimDefaultHandler
{
    Q_OBJECT
public:
    explicit CRosterEditQuery(CMailRuConnection* a_session);

    void addContact(QString const& a_uin, unsigned int a_groupId, QString const& a_caption);
    void addGroup(QString const& a_caption);
    void renameGroup(MrimContactListItem const& a_group, QString const& a_caption);
    void removeGroup(MrimContactListItem const& a_group);
    void modifyContact(MrimContactListItem const& a_contact, QHash<QString, QVariant> const& a_changes);
    void removeContact(MrimContactListItem const& a_contact);
    void moveContact(MrimContactListItem const& a_contact, unsigned int a_groupId);

    // Fails with 1 when no edit was chosen, with 9 without a socket.
    void start() override;
    void onResponse(XPacket<CMailRuParser>* a_packet) override;

private:
    qint64 m_command = -1;
    MrimContactListItem m_item;
};

} // namespace NZylNetwork::NMailRu
