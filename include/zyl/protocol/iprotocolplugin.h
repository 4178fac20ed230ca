#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QList>
#include <QString>
#include <QtPlugin>

class IProtocol;

// The root object of a protocol plug-in library. It and its protocols
// belong to the library, which stays loaded for the life of the process.
class IProtocolPlugin
{
public:
    // Called once, with the images folder, before anything else.
    virtual void init(QString const& a_imagesPath) = 0;
    virtual Network network() const = 0;
    virtual int protocolCount() const = 0;
    virtual IProtocol* protocolByIndex(int a_index) const = 0;
    // The plug-in's protocols that can serve the uin, best first.
    virtual QList<IProtocol*> protocolsFor(QString const& a_uin) const = 0;

protected:
    ~IProtocolPlugin() = default;
};

#define ZYL_PROTOCOL_PLUGIN_IID "ru.weftline.zyl/0.1"

Q_DECLARE_INTERFACE(IProtocolPlugin, ZYL_PROTOCOL_PLUGIN_IID)
