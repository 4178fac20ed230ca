#pragma once

#include <zyl/network/baseprotocol.h>

#include <QRegularExpression>

namespace NZylNetwork::NOscar {

// The ICQ protocol: numeric uins, messages in HTML as UTF-16BE, avatars in
// JPEG or GIF, extended-status icons "icqmood0" to "icqmood30".
class COscarIcqProtocol : public CBaseProtocol
{
    Q_OBJECT
public:
    explicit COscarIcqProtocol(CBaseProtocolPlugin* a_plugin);

    bool isSupportedAccountUin(QString const& a_uin) const override;
    void setUp() override;
    // The MD5 digest of the data.
    QVariant avatarHash(QByteArray const& a_data) const override;
    int indexOfStatusIcon(QVariant const& a_value) const override;
    QVariant statusIconFromIndex(int a_index) const override;
    QString defaultServer() const override;
    int defaultPort() const override;
    QString signature() const override;
    // The digits alone, once blanks around and dashes are gone; empty for
    // anything but four digits or more.
    QString normalizeUIN(QString const& a_uin) const override;
    QString name() const override;
    QString description() const override;
    // Opens the password-recovery page for the uin in the web browser.
    void rememberPassword(QString const& a_uin) override;
    // Null without an account.
    IConnection* createNewConnection(IAccountInternal* a_account) override;
    void registerNewUser(QWidget* a_parent) override;
    QHash<QString, QString> smilesTable() const override;
    // Every password is accepted, at once.
    void checkPassword(QString const& a_uin, QString const& a_password) override;

    // Whether the servers check the whole password at sign-on, not only
    // its first 8 characters.
    virtual bool checksWholePassword() const { return false; }

    // The pattern a normalised uin must match in full.
    void setUinRegExp(QString const& a_pattern);

private:
    QRegularExpression m_uinPattern;
};

} // namespace NZylNetwork::NOscar
