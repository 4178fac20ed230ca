/*
 * Handles a client's requests to add or change a contact or a group. Both handlers fetch the
 * signed-on user's record, read the body field by field and write the result back under the
 * request's seq. Entries are numbered by their position, so a removal only marks them: the slot
 * stays and later numbers do not shift.
 */
#include "mrimstandin.h"

#include <QTcpSocket>

namespace NSandbox::NMrim {

namespace {

constexpr quint32 kAddEntryAck = 0x101A;
constexpr quint32 kModifyEntryAck = 0x101C;
constexpr quint32 kEditDone = 0;
constexpr quint32 kEditFailed = 1;
constexpr quint32 kEditUserExists = 5;
constexpr quint32 kEditRemovedBit = 0x1;
constexpr quint32 kEditGroupBit = 0x2;
constexpr int kEditGroupShift = 24;
constexpr quint32 kEditUnnumbered = 0xFF;
// A contact of a list is numbered 20 plus its position.
constexpr quint32 kEditFirstContact = 20;

} // namespace

void CMrimStandIn::addEntry(int a_index, WirePacket const& a_packet)
{
    Client const& client = m_clients.at(a_index);
    MrimUser* const user = client.signedOn ? knownUser(client.address) : nullptr;
    WireReader reader(a_packet.body);
    quint32 flags = 0;
    quint32 id = 0;
    QByteArray name;
    QByteArray caption;
    // Failure is the starting answer, so a client that is not signed on, an unknown user and a
    // body that ends early need no branches of their own.
    QByteArray answer = ul(kEditFailed);
    if (user && reader.ul(flags) && reader.ul(id) && reader.lps(name) && reader.lps(caption)) {
        if (flags & kEditGroupBit) {
            // The top byte of the flags is the wanted slot: 0x03000002 has the group bit and asks
            // for slot 3. With two groups that is past the end, so the group is appended and
            // answered as number 2.
            quint32 number = flags >> kEditGroupShift;
            if (number == kEditUnnumbered || number >= quint32(user->groups.size())) {
                number = quint32(user->groups.size());
                user->groups << decoded(caption, true);
            } else {
                user->groups[int(number)] = decoded(caption, true);
            }
            // A reused number has to leave the removed list, or the new group would still count as
            // removed. Removing the same group twice records its number twice, hence removeAll.
            user->removedGroups.removeAll(number);
            answer = ul(kEditDone) + ul(number);
        } else {
            QString const address = QString::fromLatin1(name);
            // A contact marked as removed does not count as listed: adding its address again makes
            // a fresh entry at the end, with a new number.
            bool listed = false;
            for (MrimContact const& contact : user->contacts)
                listed = listed || (!contact.removed && contact.address == address);
            if (listed) {
                answer = ul(kEditUserExists);
            } else {
                // The group travels in the id field.
                user->contacts << MrimContact { address, id, decoded(caption, true), false };
                // The size is read after the append, so the very first contact gets 20 + 1 - 1 =
                // 20.
                answer = ul(kEditDone) + ul(kEditFirstContact + quint32(user->contacts.size() - 1));
            }
        }
    }
    client.socket->write(packet(a_packet.seq, kAddEntryAck, answer));
}

void CMrimStandIn::modifyEntry(int a_index, WirePacket const& a_packet)
{
    Client const& client = m_clients.at(a_index);
    MrimUser* const user = client.signedOn ? knownUser(client.address) : nullptr;
    WireReader reader(a_packet.body);
    quint32 number = 0;
    quint32 flags = 0;
    quint32 id = 0;
    QByteArray name;
    QByteArray caption;
    quint32 status = kEditFailed;
    if (user && reader.ul(number) && reader.ul(flags) && reader.ul(id) && reader.lps(name) && reader.lps(caption)) {
        if (flags & kEditGroupBit) {
            if (number < quint32(user->groups.size())) {
                // Removing a group keeps its name and slot and only records the number, so the
                // groups after it keep theirs.
                if (flags & kEditRemovedBit)
                    user->removedGroups << number;
                else
                    user->groups[int(number)] = decoded(caption, true);
                status = kEditDone;
            }
        } else {
            // A contact is known by its address; its group is not on the
            // wire of a modify.
            if ((flags & kEditRemovedBit) && m_removalUnanswered)
                return;
            // Only the first live entry with the address is changed. Without a match the status
            // stays at failure.
            for (MrimContact& contact : user->contacts) {
                if (contact.removed || contact.address != QString::fromLatin1(name))
                    continue;
                // The conversion to bool turns the masked bit into true or false. The nickname is
                // overwritten on a removal too.
                contact.removed = flags & kEditRemovedBit;
                contact.nickname = decoded(caption, true);
                status = kEditDone;
                break;
            }
        }
    }
    client.socket->write(packet(a_packet.seq, kModifyEntryAck, ul(status)));
}

} // namespace NSandbox::NMrim
