#pragma once

#include "secretkeystore.h"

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

} // namespace NSettings
