/*
 * Builds the two protocols with their uin rules and keeps the books on the connections made
 * through them. A protocol passes createNewConnection() on to newConnection(), which lists the
 * object; its destroy() comes back through connectionDestroyed(), which takes it off the list and
 * counts it. Switches set by the test, such as refused init or MIME types, are kept here and read
 * when they are needed.
 */
#include "fakeprotocolplugin.h"

#include "fakeconnection.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool isFakeUin(QString const& a_uin)
{
    // At least one digit is required: "12-34" and "-5" match, "--" does not. Surrounding blanks
    // are trimmed before the match.
    static QRegularExpression const digitsAndDashes(QStringLiteral("^-*[0-9][0-9-]*$"));
    return digitsAndDashes.match(a_uin.trimmed()).hasMatch();
}

// A uin the protocol cannot have normalises to nothing.
QString normalFakeUin(QString const& a_uin)
{
    // For example " 12-34 " becomes "1234", while "12a" gives an empty string.
    return isFakeUin(a_uin) ? a_uin.trimmed().remove(QLatin1Char('-')) : QString();
}

bool isFakeMailUin(QString const& a_uin)
{
    return a_uin.contains(QLatin1Char('@'));
}

QString normalFakeMailUin(QString const& a_uin)
{
    // Only the case is changed; unlike the digit rule, a text without "@" is not turned into
    // nothing.
    return a_uin.toLower();
}

} // namespace

CFakeProtocolPlugin::CFakeProtocolPlugin()
    : m_mimeTypes { { QStringLiteral("text/plain"), QByteArrayLiteral("UTF-8") } }
{
    m_protocols.push_back(std::make_unique<CFakeProtocol>(
        this, CFakeProtocol::Rules { QStringLiteral("fake://"), QStringLiteral("fake"), isFakeUin, normalFakeUin }));
    m_protocols.push_back(std::make_unique<CFakeProtocol>(this,
        CFakeProtocol::Rules {
            QStringLiteral("fakemail://"), QStringLiteral("fakemail"), isFakeMailUin, normalFakeMailUin }));
}

CFakeProtocolPlugin::~CFakeProtocolPlugin()
{
    // Connections the kernel never freed.
    std::vector<CFakeConnection*> const left = m_connections;
    // The loop runs over a copy because each destroy() erases its connection from m_connections.
    // The members still exist here, so that call back into the plug-in works.
    for (CFakeConnection* connection : left)
        connection->destroy();
}

void CFakeProtocolPlugin::destroy()
{
    delete this;
}

int CFakeProtocolPlugin::protocolCount() const
{
    return int(m_protocols.size());
}

IProtocol* CFakeProtocolPlugin::protocolByIndex(int a_index) const
{
    // An index outside the range, negative ones included, gives null.
    return a_index >= 0 && a_index < protocolCount() ? m_protocols[std::size_t(a_index)].get() : nullptr;
}

IProtocol* CFakeProtocolPlugin::protocolBySignature(QString const& a_signature) const
{
    for (auto const& protocol : m_protocols) {
        if (protocol->signature() == a_signature)
            return protocol.get();
    }
    return nullptr;
}

bool CFakeProtocolPlugin::isSupportedUin(QString const& a_uin) const
{
    return !protocolsFor(a_uin).isEmpty();
}

QList<IProtocol*> CFakeProtocolPlugin::protocolsFor(QString const& a_uin) const
{
    QList<IProtocol*> result;
    for (auto const& protocol : m_protocols) {
        // The two rules exclude each other, as the digit pattern allows no "@", so the list has at
        // most one entry.
        if (protocol->acceptsUin(a_uin))
            result.append(protocol.get());
    }
    return result;
}

Network CFakeProtocolPlugin::network() const
{
    return Network(QStringLiteral("fake"));
}

bool CFakeProtocolPlugin::init(QString const& a_imagesPath)
{
    // A refused init leaves the path of an earlier one in place.
    if (m_initRefused)
        return false;
    m_imagesPath = a_imagesPath;
    // The stored path ends in a separator, so "images" is kept as "images/" where that is the
    // separator; a path that has one is not given a second.
    if (!m_imagesPath.endsWith(QDir::separator()))
        m_imagesPath += QDir::separator();
    return true;
}

void CFakeProtocolPlugin::setInitRefused(bool a_refused)
{
    m_initRefused = a_refused;
}

QString CFakeProtocolPlugin::imagesPath() const
{
    return m_imagesPath;
}

void CFakeProtocolPlugin::setIconsShown(bool a_shown)
{
    m_iconsShown = a_shown;
}

void CFakeProtocolPlugin::setMimeTypes(QHash<QString, QByteArray> const& a_types)
{
    m_mimeTypes = a_types;
}

int CFakeProtocolPlugin::connectionCount() const
{
    return int(m_connections.size());
}

IFakeConnectionControl* CFakeProtocolPlugin::connection(int a_index) const
{
    return a_index >= 0 && a_index < connectionCount() ? m_connections[std::size_t(a_index)] : nullptr;
}

IFakeConnectionControl* CFakeProtocolPlugin::controlOf(IConnection* a_connection) const
{
    // Pointers are compared without looking into a_connection, so an unknown or already destroyed
    // connection gives null.
    auto const found = std::find(m_connections.begin(), m_connections.end(), a_connection);
    return found == m_connections.end() ? nullptr : *found;
}

int CFakeProtocolPlugin::destroyedCount() const
{
    return m_destroyed;
}

QStringList CFakeProtocolPlugin::requestAnswers() const
{
    return m_requestAnswers;
}

QHash<QString, QByteArray> CFakeProtocolPlugin::mimeTypes() const
{
    return m_mimeTypes;
}

IConnection* CFakeProtocolPlugin::newConnection(CFakeProtocol* a_protocol, IAccountInternal* a_account)
{
    // Listed at once, so the test can find it by index. The object lives until destroy() is called
    // on it, by the kernel or by the plug-in's destructor.
    m_connections.push_back(new CFakeConnection(this, a_protocol, a_account));
    return m_connections.back();
}

void CFakeProtocolPlugin::connectionDestroyed(CFakeConnection* a_connection)
{
    // Later connections move down: after the first of two goes, the second has index 0.
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), a_connection), m_connections.end());
    ++m_destroyed;
}

void CFakeProtocolPlugin::requestAnswered(QString const& a_answer)
{
    m_requestAnswers.append(a_answer);
}
