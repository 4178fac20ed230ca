/*
 * Names the network and, on init, runs the base set-up before adding the protocol, whose presence
 * in the count stops a second run.
 */
#include "mailruplugin.h"

#include "mailruprotocol.h"

namespace NZylNetwork::NMailRu {

Network CMailRuPlugin::network() const
{
    return Network(QStringLiteral("mailru"));
}

bool CMailRuPlugin::init(QString const& a_imagesPath)
{
    if (protocolCount() != 0)
        return false;
    CBaseProtocolPlugin::init(a_imagesPath);
    registerProtocol(new CMailRuProtocol(this));
    return true;
}

} // namespace NZylNetwork::NMailRu
