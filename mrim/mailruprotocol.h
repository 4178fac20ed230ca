#pragma once

#include <zyl/network/baseprotocol.h>

#include <QMap>
#include <QRegularExpression>

namespace NZylNetwork::NMailRu {

// The Mail.Ru Agent protocol: uins are addresses on the service's own mail
// domains; messages go as UTF-16LE; extended statuses are "status_N" by
// their MRIM number.
class CMailRuProtocol : public CBaseProtocol
{
    Q_OBJECT
public:
    explicit CMailRuProtocol(CBaseProtocolPlugin* a_plugin);

    bool isSupportedAccountUin(QString const& a_uin) const override;
    void setUp() override;
    // No avatar is kept by its hash: an invalid value.
    QVariant avatarHash(QByteArray const& a_data) const override;
    int indexOfStatusIcon(QVariant const& a_value) const override;
    // The smallest MRIM number of the icon; an empty text for none.
    QVariant statusIconFromIndex(int a_index) const override;
    QString defaultServer() const override;
    int defaultPort() const override;
    QString signature() const override;
    // In lower case, or empty for no uin of the service.
    QString normalizeUIN(QString const& a_uin) const override;
    QString name() const override;
    QString description() const override;
    // Opens the service's password-reminder page.
    void rememberPassword(QString const& a_uin) override;
    IConnection* createNewConnection(IAccountInternal* a_account) override;
    // Opens the service's sign-up page.
    void registerNewUser(QWidget* a_parent) override;
    QHash<QString, QString> smilesTable() const override;
    // Nothing is checked and nothing emitted.
    void checkPassword(QString const& a_uin, QString const& a_password) override;

private:
    // MRIM extended-status number -> the kernel's icon index, ordered by
    // number so that the smallest number of an icon is found first.
    QMap<int, int> m_extendedStatuses;
    QRegularExpression m_uinPattern;
};

} // namespace NZylNetwork::NMailRu
