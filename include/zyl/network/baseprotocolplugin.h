#pragma once

#include <zyl/network/baseprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace NZylNetwork {

// The bookkeeping of a protocol plug-in's root object: its protocols in
// registration order and the folder of its images.
class CBaseProtocolPlugin : public QObject, public virtual IProtocolPlugin
{
    Q_OBJECT
    Q_INTERFACES(IProtocolPlugin)
public:
    CBaseProtocolPlugin();
    // Deletes the protocols still alive.
    ~CBaseProtocolPlugin() override;

    void destroy() override;
    // Protocols destroyed elsewhere still count; their index gives null.
    int protocolCount() const override;
    IProtocol* protocolByIndex(int a_index) const override;
    IProtocol* protocolBySignature(QString const& a_signature) const override;
    bool isSupportedUin(QString const& a_uin) const override;
    QList<IProtocol*> protocolsFor(QString const& a_uin) const override;
    // Keeps the image folder; plug-ins extend it to register their protocols.
    bool init(QString const& a_imagesPath) override;
    void leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep) override;

    // Ends with the directory separator once init has run.
    QString imagePath() const;

protected:
    // Runs the protocol's setUp(), then appends it.
    void registerProtocol(CBaseProtocol* a_protocol);

private:
    // The protocols still alive, in registration order.
    QList<CBaseProtocol*> liveProtocols() const;

    QList<QPointer<CBaseProtocol>> m_protocols;
    QString m_imageDir;
};

} // namespace NZylNetwork
