/*
 * Keeps an account's settings in "setting" nodes, each holding one value, its key and perhaps a
 * local mark. saveSettings matches nodes to settings by key, rewrites those that differ, removes
 * the leftovers and reports what changed; load::accountSettings turns the nodes back into a table.
 * Both read values through storedSettingValue, so a secret is revealed on the way in, and
 * saveSetting seals it on the way out.
 */
#include "accountreaders.h"

#include "cardnodes.h"
#include "nodefunctions.h"
#include "tags.h"

#include <weftline/logger/log.h>
#include <weftline/serialize/variant.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/secretcipher.h>

#include <QHash>

#include <optional>

namespace NAccountsPlugins {

namespace {

// The values of a "setting" node's children that are value nodes. An empty
// text is a value too, though QVariant calls it null.
QList<QVariant> settingValues(NSerialize::CNodePtr const& a_node)
{
    QList<QVariant> values;
    for (NSerialize::CNodePtr const& child : *a_node) {
        QVariant const value = NSerialize::toVariant(child);
        // The key and local children yield no valid variant and drop out here, which lets the
        // caller expect exactly one value.
        if (value.isValid())
            values << value;
    }
    return values;
}

// The node's one value, revealed when the setting is secret; invalid
// unless the node holds exactly one value.
QVariant storedSettingValue(
    QString const& a_key, NSerialize::CNodePtr const& a_node, NSettings::CSecretCipher& a_cipher, bool* a_sealed)
{
    QList<QVariant> const values = settingValues(a_node);
    if (values.size() != 1)
        return QVariant();
    if (!isSecretSetting(a_key))
        return values.first();
    // a_sealed is written for a secret setting only; otherwise the caller's initial value stands.
    QString const stored = values.first().toString();
    if (a_sealed)
        *a_sealed = NSettings::CSecretCipher::isProtected(stored);
    return a_cipher.reveal(stored);
}

// The value as it goes into the node: a secret one sealed. Nothing when it
// cannot be sealed, which leaves the node as it was.
std::optional<QVariant> settingValueToStore(
    QString const& a_key, QVariant const& a_value, NSettings::CSecretCipher& a_cipher)
{
    // An empty secret is stored as it is, with nothing to seal.
    if (!isSecretSetting(a_key) || a_value.toString().isEmpty())
        return a_value;
    std::optional<QString> const sealed = a_cipher.protect(a_value.toString());
    if (!sealed) {
        LOG_ERROR << L"Не удалось защитить настройку " << a_key.toStdWString() << L": она не записана";
        return std::nullopt;
    }
    return QVariant(*sealed);
}

// Writes one setting into its node; true when the node changed.
bool saveSetting(QString const& a_key, Setting const& a_setting, NSerialize::CNodePtr const& a_node,
    NSettings::CSecretCipher& a_cipher)
{
    bool changed = false;
    // Starts true so that an ordinary setting, for which it is never written, counts as needing no
    // sealing.
    bool sealed = true;
    QVariant const stored = storedSettingValue(a_key, a_node, a_cipher, &sealed);
    // The comparison uses the revealed value. An equal secret that is stored unsealed still counts
    // as changed and is rewritten sealed; an empty one is exempt, since it is never sealed and
    // would be rewritten on each save.
    bool const unchanged
        = stored.isValid() && stored == a_setting.value && (sealed || a_setting.value.toString().isEmpty());
    if (!unchanged) {
        // The value is prepared before the node is cleared, so a failed sealing loses nothing
        // already stored.
        std::optional<QVariant> const value = settingValueToStore(a_key, a_setting.value, a_cipher);
        if (value) {
            a_node->clear();
            a_node->append(NSerialize::fromVariant(*value));
            // clear() took the key away with the old value, and without it the node could not be
            // matched on the next save. A local mark is put back below.
            a_node->append(NTags::keyTag, a_key);
            changed = true;
        }
    }
    if (a_setting.local && addTag(a_node, NTags::localTag))
        changed = true;
    return changed;
}

} // namespace

// Decides for saving and loading alike; were the two to differ, a sealed text could be taken for
// the value itself.
bool isSecretSetting(QString const& a_key)
{
    return a_key == NZylNetwork::accountProxyPass;
}

SettingsChange saveSettings(Ptr<IAccount> const& a_account, NSerialize::CNodePtr const& a_settings, bool a_localFile,
    NSettings::CSecretCipher& a_cipher)
{
    // Of several nodes with one key the last is used. The others stay in unclaimed and are removed
    // at the end.
    QHash<QString, NSerialize::CNodePtr> byKey;
    NodeSet unclaimed;
    for (NSerialize::CNodePtr const& child : *a_settings) {
        if (!child || child->tag() != NTags::settingTag)
            continue;
        byKey.insert(childText(child, NTags::keyTag), child);
        unclaimed.insert(child);
    }
    AccountSettings const settings = a_account->settingsHash();
    SettingsChange change;
    for (QString const& key : a_account->settings(!a_localFile)) {
        Setting const setting = settings.value(key);
        bool const localOnly = setting.local || isSecretSetting(key);
        // Skipped before its node is claimed, so a local or secret setting found in a file that is
        // not local is removed from it below.
        if (!a_localFile && localOnly)
            continue;
        NSerialize::CNodePtr node = byKey.value(key);
        unclaimed.remove(node);
        bool changed = false;
        // A new node has a key but no value yet, so saveSetting sees it as changed and fills it
        // in.
        if (!node) {
            node = a_settings->append(NTags::settingTag, QString());
            node->append(NTags::keyTag, key);
            changed = true;
        }
        changed = saveSetting(key, setting, node, a_cipher) || changed;
        (localOnly ? change.localOnly : change.held) |= changed;
    }
    if (!unclaimed.isEmpty()) {
        removeChildNodes(a_settings, unclaimed);
        change.held = true;
    }
    return change;
}

namespace load {

QString caption(NSerialize::CNodePtr const& a_node)
{
    return childText(a_node, NTags::captionTag);
}

QString network(NSerialize::CNodePtr const& a_node)
{
    return childText(a_node, NTags::networkTag);
}

QString protocol(NSerialize::CNodePtr const& a_node)
{
    return childText(a_node, NTags::protocolTag);
}

QString id(NSerialize::CNodePtr const& a_node)
{
    return nodeId(a_node);
}

// A null node or one without settings gives an empty table. For a repeated key the last usable
// node wins, as in saveSettings.
AccountSettings accountSettings(NSerialize::CNodePtr const& a_node, NSettings::CSecretCipher& a_cipher)
{
    AccountSettings table;
    NSerialize::CNodePtr const settings = a_node ? a_node->value(NTags::settingsTag) : NSerialize::CNodePtr();
    if (!settings)
        return table;
    for (NSerialize::CNodePtr const& child : *settings) {
        if (!child || child->tag() != NTags::settingTag)
            continue;
        QString const key = childText(child, NTags::keyTag);
        QVariant const value = storedSettingValue(key, child, a_cipher, nullptr);
        // A setting without exactly one value is left out of the table instead of being entered as
        // invalid.
        if (!value.isValid())
            continue;
        // The presence of the local child is what counts, not its text.
        table.insert(key, Setting { value, bool(child->value(NTags::localTag)) });
    }
    return table;
}

} // namespace load

} // namespace NAccountsPlugins
