/*
 * Keeps the list of protocols a plugin offers and finds them by index, signature or uin. The list
 * holds QPointers, which turn null when a protocol is destroyed; lookups by signature and uin go
 * through liveProtocols(), which skips those entries. registerProtocol() fills the list, and
 * init() only stores the image folder.
 */
#include <zyl/network/baseprotocolplugin.h>

#include <QDir>

namespace NZylNetwork {

CBaseProtocolPlugin::CBaseProtocolPlugin() = default;

CBaseProtocolPlugin::~CBaseProtocolPlugin()
{
    // Deleting the protocols here, before QObject's destructor would, lets them still reach this
    // object through plugin() while they go.
    qDeleteAll(liveProtocols());
}

void CBaseProtocolPlugin::destroy()
{
    // The plugin must have been created with new, and the caller's pointer is dead afterwards.
    delete this;
}

int CBaseProtocolPlugin::protocolCount() const
{
    // Destroyed protocols still count, which keeps the indexes stable: with three registered and
    // the second destroyed, the count stays 3 and index 1 gives null.
    return m_protocols.size();
}

IProtocol* CBaseProtocolPlugin::protocolByIndex(int a_index) const
{
    if (a_index < 0 || a_index >= m_protocols.size())
        return nullptr;
    return m_protocols.at(a_index).data();
}

IProtocol* CBaseProtocolPlugin::protocolBySignature(QString const& a_signature) const
{
    for (CBaseProtocol* protocol : liveProtocols()) {
        // The first match in order of registration wins.
        if (protocol->signature() == a_signature)
            return protocol;
    }
    return nullptr;
}

bool CBaseProtocolPlugin::isSupportedUin(QString const& a_uin) const
{
    for (CBaseProtocol* protocol : liveProtocols()) {
        if (protocol->isSupportedAccountUin(a_uin))
            return true;
    }
    return false;
}

QList<IProtocol*> CBaseProtocolPlugin::protocolsFor(QString const& a_uin) const
{
    QList<IProtocol*> result;
    for (CBaseProtocol* protocol : liveProtocols()) {
        if (protocol->isSupportedAccountUin(a_uin))
            result.append(protocol);
    }
    return result;
}

bool CBaseProtocolPlugin::init(QString const& a_imagesPath)
{
    m_imageDir = a_imagesPath;
    if (!m_imageDir.endsWith(QDir::separator()))
        m_imageDir += QDir::separator();
    return true;
}

void CBaseProtocolPlugin::leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep)
{
    for (CBaseProtocol* protocol : liveProtocols())
        protocol->leaveToProcessEnd(a_keep);
}

QString CBaseProtocolPlugin::imagePath() const
{
    return m_imageDir;
}

void CBaseProtocolPlugin::registerProtocol(CBaseProtocol* a_protocol)
{
    // setUp() runs before the protocol joins the list, so that no lookup meets one that is not set
    // up yet.
    a_protocol->setUp();
    m_protocols.append(a_protocol);
}

QList<CBaseProtocol*> CBaseProtocolPlugin::liveProtocols() const
{
    QList<CBaseProtocol*> result;
    for (QPointer<CBaseProtocol> const& protocol : m_protocols) {
        if (protocol)
            result.append(protocol.data());
    }
    return result;
}

} // namespace NZylNetwork
