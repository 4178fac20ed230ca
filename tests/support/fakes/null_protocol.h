/*
 * Fills in both sides of the protocol boundary: the plug-in that hands out protocols, the protocol
 * that makes connections, and the account that receives events. Each link ends at once, since the
 * plug-in offers no protocol and the protocol makes no connection, so a test overrides the links
 * it needs. The classes hold no state and do not use one another. Two answers are not empty:
 * init() reports success and normalizeUIN() returns its argument.
 */
#pragma once

#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QIcon>

// A protocol, a protocol plug-in and an account side that answer nothing, for test protocols
// to build on. Header-only and contract-only, so that test plug-in libraries
// can use them too.
class CNullProtocol : public IProtocol
{
public:
    // There is no object to connect signals to. A test protocol that emits signals can derive from
    // QObject as well and return itself.
    QObject* getQObject() override { return nullptr; }
    QString signature() const override { return QString(); }
    Network network() const override { return Network(); }
    IProtocolPlugin* plugin() const override { return nullptr; }
    // Passes the text through, so different spellings stay different: "12-34" does not become
    // "1234".
    QString normalizeUIN(QString const& a_uin) const override { return a_uin; }
    QString name() const override { return QString(); }
    QString description() const override { return QString(); }
    QIcon* icon() const override { return nullptr; }
    QIcon* largeIcon() const override { return nullptr; }
    void rememberPassword(QString const&) override { }
    IConnection* createNewConnection(IAccountInternal*) override { return nullptr; }
    void registerNewUser(QWidget*) override { }
    QHash<QString, QByteArray> mimeTypes() const override { return {}; }
    QHash<QString, QString> smilesTable() const override { return {}; }
    void checkPassword(QString const&, QString const&) override { }
    QStringList avatarMimeTypes() const override { return {}; }
    int features() const override { return 0; }
    QStringList servers() const override { return {}; }
};

// Starts successfully but holds no protocols. The count and the lookups are answered apart, so a
// plug-in with one protocol returns 1 from protocolCount(), the protocol from protocolByIndex(0),
// and overrides the other lookups its test uses.
class CNullProtocolPlugin : public IProtocolPlugin
{
public:
    // Does not delete the object. A test plug-in that is made with new and released through this
    // call has to override it.
    void destroy() override { }
    int protocolCount() const override { return 0; }
    IProtocol* protocolByIndex(int) const override { return nullptr; }
    IProtocol* protocolBySignature(QString const&) const override { return nullptr; }
    bool isSupportedUin(QString const&) const override { return false; }
    QList<IProtocol*> protocolsFor(QString const&) const override { return {}; }
    Network network() const override { return Network(); }
    bool init(QString const&) override { return true; }
    // The function is neither called nor kept.
    void leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const&) override { }
};

// Events are dropped and do not feed the queries: after onContactAdded(), contactInfo() for the
// same contact is still empty. A test that checks what a connection reports overrides the events
// it expects.
class CNullAccountInternal : public IAccountInternal
{
public:
    QList<QString> settings(bool) const override { return {}; }
    AccountSettings settingsHash() const override { return {}; }
    QVariant setting(QString const&) const override { return {}; }
    void setSetting(QString const&, QVariant const&, bool) override { }
    void setSettingsHash(AccountSettings const&) override { }
    void onStateChanged() override { }
    void onStatusChanged(quint64) override { }
    void onContactListLoaded() override { }
    void onContactStatusChanged(QString const&, ContactStatus) override { }
    void onGroupAdded(QVariant const&, QHash<QString, QVariant> const&, quint64) override { }
    void onGroupUpdated(QVariant const&, QHash<QString, QVariant> const&, quint64) override { }
    void onGroupRemoved(QVariant const&, quint64) override { }
    void onContactAdded(QString const&, QVariant const&, QHash<QString, QVariant> const&, quint64) override { }
    void onContactUpdated(QString const&, QHash<QString, QVariant> const&, quint64) override { }
    void onContactMoved(QString const&, QVariant const&, QVariant const&, quint64) override { }
    void onContactRemoved(QString const&, QVariant const&, quint64) override { }
    QHash<QString, QVariant> contactInfo(QString const&) override { return {}; }
    QString uin() const override { return {}; }
    QString password() const override { return {}; }
    int xStatusIcon() const override { return 0; }
    QString xStatusText() const override { return {}; }
    QString xStatusHeader() const override { return {}; }
    void onMessageSended(quint64) override { }
    void onMessageReceived(QString const&, QHash<QString, QVariant> const&) override { }
    void onRequest(IConnectionRequest*) override { }
    void setResourceName(QString const&) override { }
    void onWriteNotify(QString const&, bool) override { }
    void onContactFound(QString const&, QHash<QString, QVariant> const&) override { }
    void onSearchEnded(quint64, int) override { }
    void onSuccess(quint64) override { }
    void onError(quint64, NZylNetwork::NErrors::ProtocolErrors) override { }
};
