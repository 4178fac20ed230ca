#pragma once

#include "wire.h"
#include "world.h"

#include <QList>
#include <QString>

namespace sandbox::oscar {

// The ICQ directory of family 0x0015 over the world: searches by number,
// nickname or first and last name, the e-mail lookup and the own-information
// update, each read from its little-endian meta envelope and answered with
// the request's id.
class Directory
{
public:
    // a_world outlives the directory.
    explicit Directory(World& a_world);

    // The records of a search reply spread over this many SNACs (1 or more).
    void setReplyParts(int a_parts) { m_parts = qMax(1, a_parts); }
    // Every search is answered as a server exists that answers it: with the
    // old white-pages reply "not found" (meta type 0x07DA, subtype 0x01AE,
    // result 0x32) and nothing after its result.
    void setWhitePagesNotFound(bool a_on) { m_whitePagesNotFound = a_on; }

    // The SNACs that answer a_request of a_uin; none for a request it cannot read.
    QList<Snac> answer(QString const& a_uin, Snac const& a_request);

    // One result record of a_user, as a search reply carries it.
    static QByteArray recordOf(User const& a_user);

private:
    QList<Snac> search(Snac const& a_request, quint16 a_sequence, QByteArray const& a_body);
    QList<Snac> lookUp(Snac const& a_request, quint16 a_sequence, QByteArray const& a_body);
    QList<Snac> update(QString const& a_uin, Snac const& a_request, quint16 a_sequence, QByteArray const& a_body);

    World& m_world;
    int m_parts = 1;
    bool m_whitePagesNotFound = false;
};

} // namespace sandbox::oscar
