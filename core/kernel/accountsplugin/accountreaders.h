#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/serialize/node.h>
#include <zyl/protocol/iaccountsettings.h>

#include <QString>

class IAccount;

namespace NSettings {
class CSecretCipher;
}

namespace NAccountsPlugins {

// The settings whose values lie sealed in the local file and never go into
// the service copy.
bool isSecretSetting(QString const& a_key);

// Brings the account's "settings" node in line with its connection
// settings: every one for the local file, the settings that are not local
// (and no secret one) for the service copy. Secret values are sealed by the
// cipher in the local file.
struct SettingsChange
{
    // A setting that the service copy holds too changed, or one went.
    bool held = false;
    // A local or secret setting of the local file changed.
    bool localOnly = false;
};
SettingsChange saveSettings(Ptr<IAccount> const& a_account, NSerialize::CNodePtr const& a_settings, bool a_localFile,
    NSettings::CSecretCipher& a_cipher);

// The texts of one child of an "account" node; empty when missing.
namespace load {
QString caption(NSerialize::CNodePtr const& a_node);
QString network(NSerialize::CNodePtr const& a_node);
QString protocol(NSerialize::CNodePtr const& a_node);
QString id(NSerialize::CNodePtr const& a_node);
// The settings of an "account" node by key, secret values in clear; a
// value stored in clear by an older version reads as it is.
AccountSettings accountSettings(NSerialize::CNodePtr const& a_node, NSettings::CSecretCipher& a_cipher);
} // namespace load

} // namespace NAccountsPlugins
