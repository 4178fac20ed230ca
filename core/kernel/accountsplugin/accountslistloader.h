#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/plugin/cwrapperptr.h>
#include <weftline/serialize/node.h>
#include <zyl/plugins/accountprofile.h>

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class IPlugin;
class QFile;
class QXmlStreamReader;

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
    // How far a plain list is read: to the end of its accounts, or on to its
    // caption, which a list written by this program holds after its lists.
    enum class Reach
    {
        accounts,
        caption,
    };

    // The cipher opens the sealed settings of the accounts.
    CAccountsListLoader(Ptr<IPlugin> const& a_plugin, QString const& a_profileFolder,
        std::shared_ptr<NSettings::CSecretCipher> a_cipher, Reach a_reach = Reach::caption);
    ~CAccountsListLoader() override;

    void load() const;
    // False when the contact list as a whole could not be read.
    bool isValid() const;
    QSet<AccountBuddy> accountBuddies() const;
    Profile profile() const;

private:
    bool loadPlainStart(QXmlStreamReader& a_reader, QFile& a_file) const;
    // The account elements, up to the end of the list's "accounts".
    static QList<NSerialize::CNodePtr> readAccounts(QXmlStreamReader& a_reader);
    void loadWhole(QByteArray const& a_bytes) const;
    void loadTree(NSerialize::CNodePtr const& a_root) const;
    void loadAccount(NSerialize::CNodePtr const& a_node) const;
    // A refused account is logged and left out.
    void loadAccountLogged(NSerialize::CNodePtr const& a_node) const;
    void loadOnce() const;

    QString m_profileFolder;
    std::shared_ptr<NSettings::CSecretCipher> m_cipher;
    Reach m_reach;
    mutable QSet<AccountBuddy> m_accountBuddies;
    mutable bool m_loaded = false;
    mutable bool m_invalid = false;
    mutable Profile m_profile;
};

} // namespace NAccountsPlugins
