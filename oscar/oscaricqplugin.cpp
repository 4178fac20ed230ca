/*
 * Registers the plug-in's two protocols, ICQ before AIM because their order gives their index, and
 * turns down a repeated init before anything is changed.
 */
#include "oscaricqplugin.h"

#include "aolprotocol.h"
#include "oscaricqprotocol.h"

namespace NZylNetwork::NOscar {

Network COscarIcqPlugin::network() const
{
    return Network(QStringLiteral("icq"));
}

bool COscarIcqPlugin::init(QString const& a_imagesPath)
{
    if (protocolCount() != 0)
        return false;
    CBaseProtocolPlugin::init(a_imagesPath);
    registerProtocol(new COscarIcqProtocol(this));
    registerProtocol(new CAOLProtocol(this));
    return true;
}

} // namespace NZylNetwork::NOscar
