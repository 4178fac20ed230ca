/*
 * Hands the whole process one secret cipher, built on first demand and shared while someone holds
 * it, so that its users seal with the same keys.
 */
#include <zyl/settings/secretcipher.h>

#include <QMutex>
#include <QMutexLocker>

namespace NSettings {

namespace {

QString const kSecretKeyFileName = QStringLiteral("secret.key");

} // namespace

std::shared_ptr<CSecretCipher> processSecretCipher(QString const& a_storageFolder)
{
    static QMutex lock;
    // Weak: the cipher goes with the last plug-in that holds it.
    static std::weak_ptr<CSecretCipher> shared;
    QMutexLocker locker(&lock);
    // While a cipher lives, the folder given by a later call is not looked at.
    if (std::shared_ptr<CSecretCipher> alive = shared.lock())
        return alive;
    std::vector<std::unique_ptr<ISecretKeyStore>> stores;
    stores.push_back(std::make_unique<CKeychainKeyStore>());
    // Second choice after the credential store. The folder must end in a separator: "/data/" gives
    // "/data/secret.key".
    stores.push_back(std::make_unique<CFileKeyStore>(a_storageFolder + kSecretKeyFileName));
    std::shared_ptr<CSecretCipher> const made = std::make_shared<CSecretCipher>(std::move(stores));
    shared = made;
    return made;
}

} // namespace NSettings
