#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/plugin/cwrapperptr.h>
#include <weftline/serialize/node.h>
#include <zyl/plugins/accountprofile.h>

#include <QSet>
#include <QString>

#include <memory>

class IPlugin;

namespace NSettings {
class CSecretCipher;
}

namespace NAccountsPlugins {

// The accounts of one profile folder, read from its "cl.xml" (plain or old
// format) for the start-up screen, without making any kernel object and
// without the secret store. The file is read at the first question, once.
class CAccountsListLoader : public CopyLogger, public CWrapperPtr
{
public:
    // The cipher opens the sealed settings of the accounts.
    CAccountsListLoader(Ptr<IPlugin> const& a_plugin, QString const& a_profileFolder,
        std::shared_ptr<NSettings::CSecretCipher> a_cipher);
    ~CAccountsListLoader() override;

    void load() const;
    // False when the contact list as a whole could not be read.
    bool isValid() const;
    QSet<AccountBuddy> accountBuddies() const;
    Profile profile() const;

private:
    void loadTree(NSerialize::CNodePtr const& a_root) const;
    void loadAccount(NSerialize::CNodePtr const& a_node) const;
    void loadOnce() const;

    QString m_profileFolder;
    std::shared_ptr<NSettings::CSecretCipher> m_cipher;
    mutable QSet<AccountBuddy> m_accountBuddies;
    mutable bool m_loaded = false;
    mutable bool m_invalid = false;
    mutable Profile m_profile;
};

} // namespace NAccountsPlugins
