#pragma once

#include "mrimcontactlistitem.h"
#include "parsers/mrimpacketparser.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace NZylNetwork::NMailRu {

// The server contact list (0x1037) as its head lays it out, its records
// still unread: a list of 100,000 contacts is a body of megabytes, read a
// slice of records at a time.
struct MrimContactListBody
{
    quint32 groupCount = 0;
    QString groupMask;
    QString contactMask;
    // The body after the head: the groups, then the contacts.
    QByteArray records;
};

// The reader of the server contact list's head: a result, the group count,
// the group and contact masks. A result other than 0 goes under value 6 and
// nothing more is read; else the rest of the body goes, unread, under value
// 10 as an MrimContactListBody.
class CMrimContactListParser : public CMrimPacketParser
{
public:
    using CMrimPacketParser::CMrimPacketParser;

    // CInsufficientDataException when the body ends within the head.
    qint64 parse(QIODevice* a_body) override;
};

// The records of one list body, read in slices: the groups, then the
// contacts, in their order.
class CMrimContactListReader
{
public:
    // The most of each a list may hold: the largest list supported is of
    // 100,000 contacts; group numbers take 8 bits of the flags.
    static constexpr quint32 kMaxGroups = 1000;
    static constexpr quint32 kMaxContacts = 200000;
    // The longest mask read: the format's records are of some twenty fields.
    static constexpr int kMaxMaskLetters = 64;

    explicit CMrimContactListReader(MrimContactListBody a_body);

    // The next records, at most a_count. CInsufficientDataException when
    // the body ends before the contacts; a contact cut short ends the
    // contacts. CInvalidPacketException for a list past kMaxGroups or
    // kMaxContacts, and for one whose groups or contacts come with a mask
    // that lacks the fields read (a group's flags and name, a contact's
    // flags, group and address): with such masks a record takes a few
    // bytes, or none, and a body of megabytes makes millions. So too for a
    // mask past kMaxMaskLetters or with a letter other than 's' and 'u',
    // which reads no bytes yet costs a turn for each record.
    MrimContactListItems next(int a_count);
    bool atEnd() const { return m_atEnd; }

private:
    static MrimContactListItem readGroup(QIODevice* a_body, QString const& a_mask);
    static MrimContactListItem readContact(QIODevice* a_body, QString const& a_mask);
    // Throws CInvalidPacketException with the reason, logged.
    static void refuse(char const* a_reason);
    static bool isReadableMask(QString const& a_mask);
    // Each false once its records are over.
    bool readNextGroup(MrimContactListItems& a_slice);
    bool readNextContact(MrimContactListItems& a_slice);

    MrimContactListBody m_body;
    QBuffer m_device;
    quint32 m_groupsRead = 0;
    quint32 m_contactsRead = 0;
    bool m_inContacts = false;
    bool m_atEnd = false;
    bool m_masksChecked = false;
};

} // namespace NZylNetwork::NMailRu
