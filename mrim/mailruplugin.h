#pragma once

#include <zyl/network/baseprotocolplugin.h>
#include <zyl/protocol/iprotocolplugin.h>

namespace NZylNetwork::NMailRu {

// The root object of the MRIM plug-in library, network "mailru", with its
// one protocol. The Qt plug-in instance makes it once.
class CMailRuPlugin : public CBaseProtocolPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZYL_PROTOCOL_PLUGIN_IID)
    Q_INTERFACES(IProtocolPlugin)

public:
    Network network() const override;
    // Registers the protocol; false, changing nothing, when it is there.
    bool init(QString const& a_imagesPath) override;
};

} // namespace NZylNetwork::NMailRu
