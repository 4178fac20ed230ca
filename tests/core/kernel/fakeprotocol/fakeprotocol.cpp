/*
 * Answers the kernel's questions about one protocol from a fixed set of rules and passes the rest
 * to the plug-in. Uin checks and normalising call the functions in the rules, while the network,
 * MIME types, icon switch and new connections come from the plug-in, so changes a test makes there
 * show at the next call.
 */
#include "fakeprotocol.h"

#include "fakeprotocolplugin.h"

#include <QPixmap>

CFakeProtocol::CFakeProtocol(CFakeProtocolPlugin* a_plugin, Rules a_rules)
    : m_plugin(a_plugin)
    , m_rules(std::move(a_rules))
{
}

QObject* CFakeProtocol::getQObject()
{
    return this;
}

QString CFakeProtocol::signature() const
{
    return m_rules.signature;
}

Network CFakeProtocol::network() const
{
    return m_plugin->network();
}

IProtocolPlugin* CFakeProtocol::plugin() const
{
    return m_plugin;
}

QString CFakeProtocol::normalizeUIN(QString const& a_uin) const
{
    return m_rules.normalize(a_uin);
}

QString CFakeProtocol::name() const
{
    return m_rules.name;
}

QString CFakeProtocol::description() const
{
    return m_rules.name;
}

QIcon* CFakeProtocol::icon() const
{
    // Asked on each call, so hiding icons works even after the picture was made.
    if (!m_plugin->iconsShown())
        return nullptr;
    if (m_icon.isNull()) {
        QPixmap picture(16, 16);
        picture.fill(m_rules.signature == QLatin1String("fake://") ? Qt::red : Qt::blue);
        m_icon = QIcon(picture);
    }
    // Points into this object: the caller must not delete it or keep it longer than the protocol.
    return &m_icon;
}

QIcon* CFakeProtocol::largeIcon() const
{
    return nullptr;
}

void CFakeProtocol::rememberPassword(QString const&) { }

IConnection* CFakeProtocol::createNewConnection(IAccountInternal* a_account)
{
    return m_plugin->newConnection(this, a_account);
}

void CFakeProtocol::registerNewUser(QWidget*) { }

QHash<QString, QByteArray> CFakeProtocol::mimeTypes() const
{
    return m_plugin->mimeTypes();
}

QHash<QString, QString> CFakeProtocol::smilesTable() const
{
    return {};
}

void CFakeProtocol::checkPassword(QString const& a_uin, QString const& a_password)
{
    // Any password that is not empty passes, whatever the uin. The signal is emitted from inside
    // the call.
    emit passwordChecked(a_uin, a_password, !a_password.isEmpty());
}

QStringList CFakeProtocol::avatarMimeTypes() const
{
    return { QStringLiteral("image/png") };
}

int CFakeProtocol::features() const
{
    return 0;
}

QStringList CFakeProtocol::servers() const
{
    return {};
}

bool CFakeProtocol::acceptsUin(QString const& a_uin) const
{
    return m_rules.accepts(a_uin);
}
