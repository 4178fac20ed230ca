/*
 * Seals secrets for storage as text and opens them again, using AES-256-GCM. protect() encrypts
 * the UTF-8 text under the first key of keys() and writes prefix plus Base64; reveal() undoes
 * this, trying the known keys in turn, and passes text without the prefix through unchanged.
 * keys() fills its list once, from the stores or with a new random key, and both directions share
 * it.
 */
#include <zyl/settings/secretcipher.h>

#include <weftline/logger/log.h>

#include <QRandomGenerator>

#include <openssl/evp.h>

namespace NSettings {

namespace {

// Marks a sealed value. isProtected() knows stored data by it alone, so with another prefix the
// secrets already saved would be taken for plain text.
QString const kPrefix = QStringLiteral("zylsecret:1:");
int const kIvSize = 12;
int const kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

unsigned char const* bytes(QByteArray const& a_data)
{
    return reinterpret_cast<unsigned char const*>(a_data.constData());
}

// data() detaches a shared buffer, so OpenSSL writes into this array alone and not into copies of
// it.
unsigned char* bytes(QByteArray& a_data)
{
    return reinterpret_cast<unsigned char*>(a_data.data());
}

// Fills whole 32-bit words: 12 bytes are three of them. a_size must be a multiple of four, or the
// last bytes stay zero.
QByteArray randomBytes(int a_size)
{
    QByteArray result(a_size, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(result.data()), a_size / int(sizeof(quint32)));
    return result;
}

// iv | ciphertext | tag
std::optional<QByteArray> encrypt(QByteArray const& a_key, QByteArray const& a_clear)
{
    CipherContext context = newContext();
    // GCM must not see the same IV twice under one key, so it is drawn afresh for each call and
    // travels with the result.
    QByteArray const iv = randomBytes(kIvSize);
    // GCM adds no padding: a 5-byte text gives 12 + 5 + 16 = 33 bytes in all.
    QByteArray cipher(a_clear.size(), '\0');
    QByteArray tag(kTagSize, '\0');
    int length = 0;
    int tail = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(a_key), bytes(iv)) != 1
        || EVP_EncryptUpdate(context.get(), bytes(cipher), &length, bytes(a_clear), a_clear.size()) != 1
        || EVP_EncryptFinal_ex(context.get(), bytes(cipher) + length, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(tag)) != 1)
        return std::nullopt;
    return iv + cipher.left(length + tail) + tag;
}

std::optional<QByteArray> decrypt(QByteArray const& a_key, QByteArray const& a_sealed)
{
    // Exactly 28 bytes is still valid: that is a sealed empty text.
    if (a_sealed.size() < kIvSize + kTagSize)
        return std::nullopt;
    QByteArray const iv = a_sealed.left(kIvSize);
    QByteArray tag = a_sealed.right(kTagSize);
    QByteArray const cipher = a_sealed.mid(kIvSize, a_sealed.size() - kIvSize - kTagSize);
    QByteArray clear(cipher.size(), '\0');
    CipherContext context = newContext();
    int length = 0;
    int tail = 0;
    // The tag has to be set before the final step, which checks it. With a wrong key or altered
    // data that step fails and the bytes decrypted so far are dropped.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(a_key), bytes(iv)) != 1
        || EVP_DecryptUpdate(context.get(), bytes(clear), &length, bytes(cipher), cipher.size()) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(clear) + length, &tail) != 1)
        return std::nullopt;
    return clear.left(length + tail);
}

} // namespace

CSecretCipher::CSecretCipher(std::vector<std::unique_ptr<ISecretKeyStore>> a_stores)
    : m_stores(std::move(a_stores))
{
}

bool CSecretCipher::isProtected(QString const& a_stored)
{
    return a_stored.startsWith(kPrefix);
}

QList<QByteArray> const& CSecretCipher::keys()
{
    if (m_keys)
        return *m_keys;
    m_keys.emplace();
    // Every store is read, since a saved value may be sealed under any of these keys; new values
    // use the first.
    for (auto const& store : m_stores) {
        if (std::optional<QByteArray> key = store->readKey())
            m_keys->append(*key);
    }
    if (!m_keys->isEmpty())
        return *m_keys;
    // No key was found: a new one goes to the first store that accepts it. If none does, the empty
    // list is kept and later calls do not try again.
    QByteArray const key = randomBytes(kSecretKeySize);
    for (auto const& store : m_stores) {
        if (store->writeKey(key)) {
            LOG_INFO << L"secrets of the settings are protected by a key in the " << store->name();
            m_keys->append(key);
            break;
        }
    }
    return *m_keys;
}

std::optional<QString> CSecretCipher::protect(QString const& a_clear)
{
    if (keys().isEmpty()) {
        LOG_ERROR << L"no key store is usable: the secret is not stored";
        return std::nullopt;
    }
    std::optional<QByteArray> const sealed = encrypt(keys().first(), a_clear.toUtf8());
    if (!sealed) {
        LOG_ERROR << L"could not protect a secret: it is not stored";
        return std::nullopt;
    }
    return kPrefix + QString::fromLatin1(sealed->toBase64());
}

QString CSecretCipher::reveal(QString const& a_stored)
{
    if (!isProtected(a_stored))
        return a_stored;
    QByteArray const sealed = QByteArray::fromBase64(a_stored.mid(kPrefix.size()).toLatin1());
    for (QByteArray const& key : keys()) {
        if (std::optional<QByteArray> const clear = decrypt(key, sealed))
            return QString::fromUtf8(*clear);
    }
    LOG_WARN << L"a protected secret of the settings cannot be opened with the keys at hand";
    return QString();
}

} // namespace NSettings
