/*
 * Checks that a secret is sealed into a prefixed text, opened again with the same key, and not
 * sealed at all when no key can be had. Each test builds a cipher over an ordered list of key
 * stores and goes through protect() and reveal().
 */
#include "fakes/fakekernel.h"
#include "support/qt_printers.h"
#include <zyl/settings/secretcipher.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using namespace NSettings;

std::vector<std::unique_ptr<ISecretKeyStore>> stores(
    std::unique_ptr<ISecretKeyStore> a_first, std::unique_ptr<ISecretKeyStore> a_second = nullptr)
{
    // The list is filled by push_back because an initializer list would have to copy the
    // unique_ptrs.
    std::vector<std::unique_ptr<ISecretKeyStore>> result;
    result.push_back(std::move(a_first));
    if (a_second)
        result.push_back(std::move(a_second));
    return result;
}

TEST(SecretCipherTest, SealsAndOpens)
{
    CSecretCipher cipher(stores(std::make_unique<CMemoryKeyStore>()));
    std::optional<QString> const first = cipher.protect(QStringLiteral("пароль"));
    std::optional<QString> const second = cipher.protect(QStringLiteral("пароль"));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(CSecretCipher::isProtected(*first));
    EXPECT_NE(*first, *second) << "every seal has its own nonce";
    EXPECT_EQ(cipher.reveal(*first), QStringLiteral("пароль"));
    // Text without the prefix comes back as it is, so values stored unsealed can still be read.
    EXPECT_EQ(cipher.reveal(QStringLiteral("plain")), QStringLiteral("plain"));

    QString const prefix = QStringLiteral("zylsecret:1:");
    QByteArray sealed = QByteArray::fromBase64(first->mid(prefix.size()).toLatin1());
    // Flips one bit of the decoded bytes. The altered seal must give an empty text, not a wrong
    // password.
    sealed[sealed.size() - 1] = char(sealed[sealed.size() - 1] ^ 1);
    QString const tampered = prefix + QString::fromLatin1(sealed.toBase64());
    EXPECT_EQ(cipher.reveal(tampered), QString());
    EXPECT_EQ(cipher.reveal(QStringLiteral("zylsecret:1:AAAA")), QString());
}

// Without a session bus no credential store answers: the key goes to the
// key file, readable by its owner only, and serves the next start too.
TEST(SecretCipherTest, FallsBackToTheKeyFileWithoutCredentialStore)
{
    // The environment belongs to the process, so the address is kept and put back at the end.
    QByteArray const bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir folder;
    QString const keyFile = folder.filePath(QStringLiteral("secret.key"));

    std::optional<QString> sealed;
    {
        // The inner block ends this cipher before the next one is built, which leaves the file as
        // the only source of the key.
        CSecretCipher cipher(
            stores(std::make_unique<CKeychainKeyStore>(2000), std::make_unique<CFileKeyStore>(keyFile)));
        sealed = cipher.protect(QStringLiteral("pw"));
    }
    ASSERT_TRUE(sealed);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CSecretCipher restarted(stores(std::make_unique<CFileKeyStore>(keyFile)));
    EXPECT_EQ(restarted.reveal(*sealed), QStringLiteral("pw"));
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

TEST(SecretCipherTest, NoUsableStoreRefusesToSeal)
{
    auto store = std::make_unique<CMemoryKeyStore>();
    // Must come before the move, which hands the store to the cipher and leaves this pointer null.
    store->reachable = false;
    CSecretCipher cipher(stores(std::move(store)));
    EXPECT_FALSE(cipher.protect(QStringLiteral("pw")));
}

} // namespace
