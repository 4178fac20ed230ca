#pragma once

#include <zyl/network/baseprotocol.h>
#include <zyl/network/baseprotocolplugin.h>

#include <QRegularExpression>

// A plug-in of the network "test" whose protocols the tests register.
class CSampleProtocolPlugin : public NZylNetwork::CBaseProtocolPlugin
{
    Q_OBJECT
public:
    Network network() const override;

    using CBaseProtocolPlugin::registerProtocol;
};

// A protocol of the test network: account uins match its pattern in full;
// its connections are scripted connections. Its icon number is the number
// after "icon"; its avatar hash the data's length.
class CSampleProtocol : public NZylNetwork::CBaseProtocol
{
    Q_OBJECT
public:
    CSampleProtocol(NZylNetwork::CBaseProtocolPlugin* a_plugin, QString a_signature, QString a_uinPattern);

    bool isSupportedAccountUin(QString const& a_uin) const override;
    // Counts its calls; sets the icon "test.png", "text/plain" in "UTF-8"
    // and the avatar format "image/png".
    void setUp() override;
    QVariant avatarHash(QByteArray const& a_data) const override;
    int indexOfStatusIcon(QVariant const& a_value) const override;
    QVariant statusIconFromIndex(int a_index) const override;
    QString defaultServer() const override;
    int defaultPort() const override;
    QString signature() const override;
    QString normalizeUIN(QString const& a_uin) const override;
    QString name() const override;
    QString description() const override;
    void rememberPassword(QString const& a_uin) override;
    IConnection* createNewConnection(IAccountInternal* a_account) override;
    void registerNewUser(QWidget* a_parent) override;
    QHash<QString, QString> smilesTable() const override;
    void checkPassword(QString const& a_uin, QString const& a_password) override;

    using CBaseProtocol::registerAvatarFormat;
    using CBaseProtocol::registerMessageFormat;
    using CBaseProtocol::setIcon;

    int setUpCount = 0;

private:
    QString m_signature;
    QRegularExpression m_uins;
};
