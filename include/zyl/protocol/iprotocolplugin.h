#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QList>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class IProtocol;

// The root object of a protocol plug-in library. It and its protocols
// belong to the library, which stays loaded for the life of the process.
// The slot order is part of the contract with the plug-ins.
class IProtocolPlugin
{
public:
    virtual ~IProtocolPlugin() = default;

    // Frees the root object with its protocols.
    virtual void destroy() = 0;
    virtual int protocolCount() const = 0;
    // Null outside 0 to protocolCount() - 1.
    virtual IProtocol* protocolByIndex(int a_index) const = 0;
    // The protocol whose signature is exactly the text, else null.
    virtual IProtocol* protocolBySignature(QString const& a_signature) const = 0;
    // Whether one of its protocols accepts the text as an account uin.
    virtual bool isSupportedUin(QString const& a_uin) const = 0;
    // Every protocol that accepts the text as an account uin, in index order.
    virtual QList<IProtocol*> protocolsFor(QString const& a_uin) const = 0;
    virtual Network network() const = 0;
    // Called once, first, with the folder of the plug-in's images; false
    // when the plug-in cannot work.
    virtual bool init(QString const& a_imagesPath) = 0;
    // The process ends: the event loop is over and no session goes on. What
    // holds only memory and would be freed a piece at a time (a server-side
    // list's store) goes to a_keep, which leaves it to the system with the
    // process's pages.
    virtual void leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep) = 0;
};

#define ZYL_PROTOCOL_PLUGIN_IID "ru.weftline.zyl/0.1"

Q_DECLARE_INTERFACE(IProtocolPlugin, ZYL_PROTOCOL_PLUGIN_IID)
