/*
 * Describes a protocol whose behaviour is data: one class serves several protocols that differ
 * only in their Rules. The plug-in builds it, and connections ask it through acceptsUin() whether
 * a uin fits.
 */
#pragma once

#include <zyl/protocol/iprotocol.h>

#include <QIcon>
#include <QObject>

class CFakeProtocolPlugin;

// One protocol of the fake network; its uin rules are given by the plug-in.
class CFakeProtocol : public QObject, public IProtocol
{
    Q_OBJECT
public:
    struct Rules
    {
        QString signature;
        QString name;
        // Plain function pointers, called without a null check, so both must be set. They can
        // carry no state of their own.
        bool (*accepts)(QString const& a_uin);
        QString (*normalize)(QString const& a_uin);
    };

    // The rules are taken by value and moved in; the plug-in is borrowed and must outlive the
    // protocol.
    CFakeProtocol(CFakeProtocolPlugin* a_plugin, Rules a_rules);

    bool acceptsUin(QString const& a_uin) const;

    QObject* getQObject() override;
    QString signature() const override;
    Network network() const override;
    IProtocolPlugin* plugin() const override;
    QString normalizeUIN(QString const& a_uin) const override;
    QString name() const override;
    QString description() const override;
    QIcon* icon() const override;
    QIcon* largeIcon() const override;
    void rememberPassword(QString const& a_uin) override;
    IConnection* createNewConnection(IAccountInternal* a_account) override;
    void registerNewUser(QWidget* a_parent) override;
    QHash<QString, QByteArray> mimeTypes() const override;
    QHash<QString, QString> smilesTable() const override;
    void checkPassword(QString const& a_uin, QString const& a_password) override;
    QStringList avatarMimeTypes() const override;
    int features() const override;
    QStringList servers() const override;

signals:
    // Carries the result of checkPassword(), which itself returns nothing.
    void passwordChecked(QString const& a_uin, QString const& a_password, bool a_ok);

private:
    CFakeProtocolPlugin* m_plugin;
    Rules m_rules;
    // Made at the first call that shows it.
    mutable QIcon m_icon;
};
