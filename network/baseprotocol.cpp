/*
 * Holds what the connections of one protocol share: its icons, its message and avatar formats, and
 * the way up to its plugin. The plugin is the QObject parent and the connections are direct
 * children, so ownership and lookup both follow the object tree. setIcon() and the register
 * methods fill the members that the getters hand out.
 */
#include <zyl/network/baseprotocol.h>

#include <zyl/network/baseprotocolplugin.h>
#include <zyl/paths/picturereader.h>

#include <QDir>
#include <QIcon>

namespace NZylNetwork {

CBaseProtocol::CBaseProtocol(CBaseProtocolPlugin* a_plugin)
    : QObject(a_plugin)
{
}

CBaseProtocol::~CBaseProtocol() = default;

QObject* CBaseProtocol::getQObject()
{
    return this;
}

void CBaseProtocol::leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep)
{
    for (CBaseConnection* connection : findChildren<CBaseConnection*>(QString(), Qt::FindDirectChildrenOnly))
        connection->leaveToProcessEnd(a_keep);
}

CBaseProtocolPlugin* CBaseProtocol::plugin()
{
    return qobject_cast<CBaseProtocolPlugin*>(parent());
}

IProtocolPlugin* CBaseProtocol::plugin() const
{
    return qobject_cast<CBaseProtocolPlugin*>(parent());
}

Network CBaseProtocol::network() const
{
    IProtocolPlugin const* const owner = plugin();
    // Without a plugin as parent the caller gets a default Network rather than a null dereference.
    return owner ? owner->network() : Network();
}

QIcon* CBaseProtocol::icon() const
{
    // The protocol keeps ownership of the icon; the pointer is null as long as no icon has been
    // set.
    return m_smallIcon.get();
}

QIcon* CBaseProtocol::largeIcon() const
{
    return m_bigIcon.get();
}

QHash<QString, QByteArray> CBaseProtocol::mimeTypes() const
{
    return m_messageFormats;
}

QStringList CBaseProtocol::avatarMimeTypes() const
{
    return m_avatarFormats;
}

int CBaseProtocol::features() const
{
    return 0;
}

QStringList CBaseProtocol::servers() const
{
    // The login server an account without a server setting signs on to.
    return { QStringLiteral("%1:%2").arg(defaultServer()).arg(defaultPort()) };
}

void CBaseProtocol::setIcon(QString const& a_fileName)
{
    CBaseProtocolPlugin const* const owner = plugin();
    // A relative name is looked up in the plugin's image folder; QDir returns an absolute one
    // unchanged.
    QString const path = QDir(owner ? owner->imagePath() : QString()).filePath(a_fileName);
    QIcon const picture = paths::readIcon(path);
    // Only an icon not yet set is filled, so the first picture serves both sizes and a later call
    // replaces neither.
    if (!m_bigIcon)
        m_bigIcon = std::make_unique<QIcon>(picture);
    if (!m_smallIcon)
        m_smallIcon = std::make_unique<QIcon>(picture);
}

void CBaseProtocol::registerMessageFormat(QString const& a_mimeType, QByteArray const& a_charset)
{
    if (a_mimeType.isEmpty() || a_charset.isEmpty())
        return;
    // Registering a type again replaces its charset.
    m_messageFormats.insert(a_mimeType, a_charset);
}

void CBaseProtocol::registerAvatarFormat(QString const& a_mimeType)
{
    if (!m_avatarFormats.contains(a_mimeType))
        m_avatarFormats.append(a_mimeType);
}

} // namespace NZylNetwork
