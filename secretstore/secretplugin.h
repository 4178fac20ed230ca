#pragma once

#include <weftline/plugin/cplugin.h>
#include <weftline/reference/ptr.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/settings/secretcipher.h>

#include <QMap>
#include <QString>

#include <memory>

namespace NSecretPlugin {

// The secret store: the secrets of one Zyl account at a time in memory, read
// from its file "ss.scs" when another account is asked for and written back
// by every change. Values lie in the file sealed by the process's cipher;
// names (account ids) in clear text.
class CPlugin : public ::CPlugin, public virtual ISecretPlugin
{
public:
    struct Environment
    {
        std::shared_ptr<NSettings::CSecretCipher> cipher;
    };

    CPlugin(Ptr<IPluginManager> const& a_manager, Environment a_environment);
    ~CPlugin() override;

    bool init() override;
    sequence::deferred_result<void> close() override;
    bool hasSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name) const override;
    QString getSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name) const override;
    void setSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name, QString const& a_value) override;

    static QString secretPath(Ptr<IZylAccount const> const& a_zylAccount);

private:
    struct Secret
    {
        QString value;
        // The value's text in the file; empty until it is sealed.
        QString sealed;
    };

    // Makes the account the cached one, reading its file when it was not.
    void load(Ptr<IZylAccount const> const& a_zylAccount) const;
    // True when the file must be written anew, without what it kept aside.
    bool readFile(QString const& a_path) const;
    // The number of the file's sealed records that gave no secret.
    int readSecrets(QString const& a_path, QByteArray const& a_content) const;
    // Moves an unreadable file aside, or copies one still read in part, with
    // a warning; false when it could not be.
    bool keepAside(QString const& a_path, bool a_readInPart) const;
    // Writes the cache when it changed; a failed write leaves the change
    // marked, so that the next setSecret writes again.
    void save();
    // The file's bytes, sealing what is not sealed yet; false when a value
    // cannot be sealed.
    bool fileBytes(QByteArray& a_bytes);
    bool writeFile(QString const& a_path, QByteArray const& a_bytes) const;
    void clearCache() const;

    // A cache: the const operations fill it too.
    mutable Ptr<IZylAccount const> m_account;
    mutable QMap<QString, Secret> m_secrets;
    mutable bool m_changed = false;
    Environment m_environment;
};

} // namespace NSecretPlugin
