#pragma once

#include <zyl/protocol/iprotocol.h>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace NZylNetwork {

class CBaseProtocolPlugin;

// The common part of one protocol of a plug-in: its icons, the message
// formats it sends with their character sets, its avatar formats, and the
// hooks each protocol supplies.
class CBaseProtocol : public QObject, public virtual IProtocol
{
    Q_OBJECT
public:
    // A Qt child of the plug-in.
    explicit CBaseProtocol(CBaseProtocolPlugin* a_plugin);
    ~CBaseProtocol() override;

    QObject* getQObject() override;
    // Null when the parent is no protocol plug-in.
    CBaseProtocolPlugin* plugin();
    IProtocolPlugin* plugin() const override;
    Network network() const override;
    QIcon* icon() const override;
    QIcon* largeIcon() const override;
    virtual bool isSupportedAccountUin(QString const& a_uin) const = 0;
    QHash<QString, QByteArray> mimeTypes() const override;
    // Called once, when the plug-in registers the protocol.
    virtual void setUp() = 0;
    QStringList avatarMimeTypes() const override;
    int features() const override;
    QStringList servers() const override;
    // The key the protocol keeps for avatar data.
    virtual QVariant avatarHash(QByteArray const& a_data) const = 0;
    // The number of an extended-status icon name, -1 when it names none.
    virtual int indexOfStatusIcon(QVariant const& a_value) const = 0;
    virtual QVariant statusIconFromIndex(int a_index) const = 0;
    // The login endpoint of an account whose settings name none.
    virtual QString defaultServer() const = 0;
    virtual int defaultPort() const = 0;
    // Its connections' part of the plug-in's leaveToProcessEnd().
    void leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep);

signals:
    void newUinRegistered(QString a_uin, QString a_password);
    void uinRegisterFailed();
    void passwordChecked(QString a_uin, QString a_password, bool a_accepted);

protected:
    // Both icons from the file in the plug-in's image folder; icons set
    // before stay. A missing file gives empty icons.
    void setIcon(QString const& a_fileName);
    // Empty values are ignored; a type registered again takes the new set.
    void registerMessageFormat(QString const& a_mimeType, QByteArray const& a_charset);
    void registerAvatarFormat(QString const& a_mimeType);

private:
    std::unique_ptr<QIcon> m_smallIcon;
    std::unique_ptr<QIcon> m_bigIcon;
    QHash<QString, QByteArray> m_messageFormats;
    QStringList m_avatarFormats;
};

} // namespace NZylNetwork
