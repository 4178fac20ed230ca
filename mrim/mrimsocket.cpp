/*
 * Turns a protocol exception raised while parsing into a logged warning and an immediate end of
 * the connection.
 */
#include "mrimsocket.h"

#include <zyl/network/check.h>

namespace NZylNetwork::NMailRu {

void CMrimSocket::onDataReady()
{
    try {
        parseData();
    } catch (CProtocolException const&) {
        endOnFault();
    }
}

void CMrimSocket::endOnFault()
{
    qCWarning(networkLog) << "An MRIM packet cannot be read; the connection ends";
    // Set before abort(), so that a slot run by the socket's closing signals already sees
    // endedByFault() as true.
    m_fault = true;
    abort();
}

} // namespace NZylNetwork::NMailRu
