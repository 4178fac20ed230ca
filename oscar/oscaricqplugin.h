#pragma once

#include <zyl/network/baseprotocolplugin.h>
#include <zyl/protocol/iprotocolplugin.h>

namespace NZylNetwork::NOscar {

// The root object of the OSCAR plug-in library, network "icq": ICQ at
// index 0, AIM at index 1. The Qt plug-in instance makes it once.
class COscarIcqPlugin : public CBaseProtocolPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZYL_PROTOCOL_PLUGIN_IID)
    Q_INTERFACES(IProtocolPlugin)

public:
    Network network() const override;
    // Registers the two protocols; false, changing nothing, when they are
    // registered already.
    bool init(QString const& a_imagesPath) override;
};

} // namespace NZylNetwork::NOscar
