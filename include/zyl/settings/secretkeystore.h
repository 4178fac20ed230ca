#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace NSettings {

// The length of the key, in bytes (AES-256).
inline constexpr int kSecretKeySize = 32;

// Somewhere to keep the key that protects the secrets of the settings files.
class ISecretKeyStore
{
public:
    virtual ~ISecretKeyStore() = default;
    // Nothing when the store holds no key or cannot be reached.
    virtual std::optional<QByteArray> readKey() = 0;
    virtual bool writeKey(QByteArray const& a_key) = 0;
    virtual QString name() const = 0;
};

// The desktop's credential store (Secret Service, KWallet) through QtKeychain.
class CKeychainKeyStore : public ISecretKeyStore
{
public:
    // a_timeoutMs bounds each request: a store that does not answer counts
    // as unreachable.
    explicit CKeychainKeyStore(int a_timeoutMs = 5000);

    std::optional<QByteArray> readKey() override;
    bool writeKey(QByteArray const& a_key) override;
    QString name() const override;

private:
    int m_timeoutMs;
};

// The fallback where no credential store answers: a key file readable by its
// owner only, in the per-user folder.
class CFileKeyStore : public ISecretKeyStore
{
public:
    explicit CFileKeyStore(QString const& a_path);

    std::optional<QByteArray> readKey() override;
    bool writeKey(QByteArray const& a_key) override;
    QString name() const override;

private:
    QString m_path;
};

} // namespace NSettings
