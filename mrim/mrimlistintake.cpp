/*
 * Feeds a received contact list into the mirror and the connection in bounded steps. The caller
 * repeats takeSlice() while it returns More; each call reads a batch from the reader, merges it
 * into the mirror and then reports presence for its contacts. Groups go to the mirror alone.
 */
#include "mrimlistintake.h"

#include "mailruconnection.h"
#include "mailrucontactlist.h"
#include "mrimproperties.h"
#include <zyl/network/protocolexceptions.h>
#include <zyl/protocol/protocolproperties.h>

#include <utility>

namespace NZylNetwork::NMailRu {

namespace {

// A contact the list gives no status word has an unknown one.
constexpr quint32 kNoStatusWord = 0xFFFFFFFF;

} // namespace

CMrimListIntake::CMrimListIntake(CMailRuConnection& a_session, CMailRuContactList& a_mirror, MrimContactListBody a_body)
    : m_session(a_session)
    , m_mirror(a_mirror)
    , m_reader(std::move(a_body))
{
}

CMrimListIntake::Step CMrimListIntake::takeSlice(int a_records)
{
    MrimContactListItems slice;
    try {
        // The slice is read whole before the mirror is touched, so a fault applies none of its
        // records, while those of earlier slices stay merged.
        slice = m_reader.next(a_records);
    } catch (CInsufficientDataException const&) {
        return Step::Fault;
    } catch (CInvalidPacketException const&) {
        return Step::Fault;
    }
    for (MrimContactListItem const& item : slice) {
        m_mirror.addItem(item);
        if (item.type == MrimContact)
            passPresence(item);
    }
    return m_reader.atEnd() ? Step::Done : Step::More;
}

void CMrimListIntake::passPresence(MrimContactListItem const& a_contact)
{
    // A missing key gives an invalid QVariant, which toUInt() would turn into 0, the word for
    // offline; isValid() keeps the two apart.
    QVariant const word = a_contact.properties.value(PROPERTIES::mailRuStatus);
    m_session.setContactStatus(a_contact.name, word.isValid() ? word.toUInt() : kNoStatusWord,
        a_contact.properties.value(PROPERTIES::StatusIcon).toString(),
        a_contact.properties.value(PROPERTIES::StatusTextHeader).toString(),
        a_contact.properties.value(PROPERTIES::StatusText).toString());
    m_session.setContactInfo(a_contact.name, { { PROPERTIES::IconHash, m_arrival } });
}

} // namespace NZylNetwork::NMailRu
