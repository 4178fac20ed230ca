#pragma once

#include "oscarheaders.h"
#include "requests/oscarquery.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NOscar {

// One change of the server-side list the user makes. The store changes only
// once the server has acknowledged the item, and its signals then tell the
// account. Each preparing call copies what it needs; none sends.
class CContactListEditQuery : public COscarQuery
{
    Q_OBJECT
public:
    explicit CContactListEditQuery(COscarConnection* a_session);
    // Deletes the query that start() would run instead, if it still exists.
    ~CContactListEditQuery() override;

    void addGroup(QString const& a_name);
    // A null item prepares nothing, here and below.
    void renameGroup(_LIST_ENTRY const* a_group, QString const& a_name);
    void addEntry(_LIST_ENTRY const* a_entry);
    void modifyEntry(_LIST_ENTRY const* a_entry);
    void removeContact(_LIST_ENTRY const* a_entry);
    void removeGroup(_LIST_ENTRY const* a_group);
    // The stored item with the TLVs that a_props give replaced; the others,
    // an icon hash or types this client does not know, stay as they are.
    void modifyContact(_LIST_ENTRY const* a_entry, QHash<QString, QVariant> const& a_props);
    // A contact the store holds nowhere yet is added as awaiting authorisation.
    void addContact(QString const& a_uin, unsigned short a_groupId, QString const& a_caption);
    // Update, start of a group of edits, deletion, addition to the new group,
    // end of the group; complete once both the deletion and the addition are
    // acknowledged. When the server refuses the deletion but takes the
    // addition, the addition is deleted again before the move fails.
    void moveContact(QString const& a_uin, unsigned short a_fromGroupId, unsigned short a_toGroupId);
    void startTransaction();
    void endTransaction();

    _LIST_ENTRY const& entry() const { return m_item; }

    void start() override;
    // The acknowledgement of the item sent.
    void onResponse(OscarPacket* a_packet) override;

private slots:
    void onPartComplete();
    void onPartFailed();

private:
    void prepare(_LIST_ENTRY const& a_item, unsigned short a_operation);
    void failFirst(NErrors::ProtocolErrors a_code);
    void setFirstQuery(CQuery* a_query);
    void awaitPart(CQuery* a_part);
    // A part of a move has ended; the move ends with the last.
    void onPartEnded();

    _LIST_ENTRY m_item;
    unsigned short m_operation = 0xFFFF;
    QPointer<CQuery> m_firstQuery;
    int m_partsLeft = 0;
    // The addition half of a move, its item and whether the server took it.
    CQuery* m_addition = nullptr;
    _LIST_ENTRY m_moved;
    bool m_added = false;
    NErrors::ProtocolErrors m_failure = NErrors::NoError;
};

} // namespace NZylNetwork::NOscar
