/*
 * Completes as soon as the ping is written: no reply is registered under its number, so nothing
 * that arrives later concerns this query.
 */
#include "requests/pingquery.h"

#include "mrimcoder.h"
#include "mrimcommands.h"
#include "mrimsocket.h"

namespace NZylNetwork::NMailRu {

void CPingQuery::start()
{
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> ping;
    addMrimHeader(&ping, kMrimPing, false);
    ping.write<CPingCoder>(connection);
    emit complete();
}

} // namespace NZylNetwork::NMailRu
