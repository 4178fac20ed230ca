#pragma once

#include <zyl/settings/secretkeystore.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace NSettings {

// Turns a secret into the text a settings file may hold (AES-256-GCM under a
// key from the first key store that has or takes one) and back.
class CSecretCipher
{
public:
    explicit CSecretCipher(std::vector<std::unique_ptr<ISecretKeyStore>> a_stores);

    static bool isProtected(QString const& a_stored);

    // Nothing when no key store can provide a key.
    std::optional<QString> protect(QString const& a_clear);
    // A text written before secrets were protected passes as it is; one that
    // no known key opens reads as empty.
    QString reveal(QString const& a_stored);

private:
    QList<QByteArray> const& keys();

    std::vector<std::unique_ptr<ISecretKeyStore>> m_stores;
    std::optional<QList<QByteArray>> m_keys;
};

// The one cipher of the process, shared by the settings and the secret
// store so that the credential store is asked once: made at the first call
// that finds none alive, with the desktop's credential store first and the
// key file "secret.key" in a_storageFolder second.
std::shared_ptr<CSecretCipher> processSecretCipher(QString const& a_storageFolder);

} // namespace NSettings
