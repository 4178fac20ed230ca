/*
 * Declares a protocol plug-in for tests that shows two faces of one object: the kernel uses it
 * through IProtocolPlugin, and a test steers it through IFakeProtocolControl. newConnection() and
 * connectionDestroyed() mark the two ends of a connection's life, and requestAnswered() takes the
 * answers that a test later reads with requestAnswers().
 */
#pragma once

#include "fakeprotocol.h"
#include "fakeprotocolcontrol.h"
#include <zyl/protocol/iprotocolplugin.h>

#include <QObject>

#include <memory>
#include <vector>

class CFakeConnection;

// The network "fake" with the protocols "fake://" (uins of digits and "-")
// and "fakemail://" (uins with "@"), driven by the test through its control.
class CFakeProtocolPlugin : public QObject, public IProtocolPlugin, public IFakeProtocolControl
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZYL_PROTOCOL_PLUGIN_IID)
    Q_INTERFACES(IProtocolPlugin IFakeProtocolControl)

public:
    CFakeProtocolPlugin();
    ~CFakeProtocolPlugin() override;

    void destroy() override;
    int protocolCount() const override;
    IProtocol* protocolByIndex(int a_index) const override;
    IProtocol* protocolBySignature(QString const& a_signature) const override;
    bool isSupportedUin(QString const& a_uin) const override;
    QList<IProtocol*> protocolsFor(QString const& a_uin) const override;
    Network network() const override;
    bool init(QString const& a_imagesPath) override;
    // Does not call the function it is given, so this plug-in hands over nothing to be kept until
    // the process ends.
    void leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const&) override { }

    QString imagesPath() const override;
    void setInitRefused(bool a_refused) override;
    void setMimeTypes(QHash<QString, QByteArray> const& a_types) override;
    void setIconsShown(bool a_shown) override;
    int connectionCount() const override;
    IFakeConnectionControl* connection(int a_index) const override;
    IFakeConnectionControl* controlOf(IConnection* a_connection) const override;
    int destroyedCount() const override;
    QStringList requestAnswers() const override;

    QHash<QString, QByteArray> mimeTypes() const;
    bool iconsShown() const { return m_iconsShown; }
    IConnection* newConnection(CFakeProtocol* a_protocol, IAccountInternal* a_account);
    void connectionDestroyed(CFakeConnection* a_connection);
    void requestAnswered(QString const& a_answer);

private:
    // Owned here: the plain pointers to protocols that the kernel gets must not be used after the
    // plug-in is gone.
    std::vector<std::unique_ptr<CFakeProtocol>> m_protocols;
    // Not owned. A connection has to be taken out before it dies, or connection() would give a
    // test a dangling pointer.
    std::vector<CFakeConnection*> m_connections;
    // Settings like this one and the two flags below belong to the plug-in and not to a test, so
    // they last as long as it stays loaded.
    QHash<QString, QByteArray> m_mimeTypes;
    QString m_imagesPath;
    QStringList m_requestAnswers;
    int m_destroyed = 0;
    bool m_initRefused = false;
    bool m_iconsShown = false;
};
