#pragma once

#include "mrimcontactlistitem.h"
#include "parsers/mrimpacketparser.h"

namespace NZylNetwork::NMailRu {

// The reader of the server contact list (0x1037): a result, the group
// count, the group and contact masks, then the records the masks lay out.
// A result other than 0 goes under value 6 and nothing more is read; else
// the groups, then the contacts, go under value 10 as one list.
class CMrimContactListParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    // CInsufficientDataException when the body ends before the contacts; a
    // contact cut short ends the contacts.
    qint64 parse(QIODevice* a_body) override;

    static MrimContactListItem readGroup(QIODevice* a_body, QString const& a_mask);
    static MrimContactListItem readContact(QIODevice* a_body, QString const& a_mask);
    static void parseGroups(QIODevice* a_body, quint32 a_count, QString const& a_mask, MrimContactListItems& a_list);
    static void parseContacts(QIODevice* a_body, QString const& a_mask, MrimContactListItems& a_list);
};

} // namespace NZylNetwork::NMailRu
