/*
 * Runs one write, read and remove cycle against the credential store of the current session, and
 * skips itself where no session bus is set or no store answers.
 */
#include "keychainloginstore.h"

#include <gtest/gtest.h>

namespace {

TEST(KeychainLoginStoreTest, WritesReadsBackAndRemovesTheEntry)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run through scripts/with-keyring.sh";
    CKeychainLoginStore store(5000);
    ILoginSecretStore::Entry const written { QStringLiteral("1234"), QStringLiteral("пароль<&") };
    ILoginSecretStore::Answer const answer = store.write(written);
    if (answer == ILoginSecretStore::Answer::Unreachable)
        GTEST_SKIP() << "no credential store answers on this session bus";
    ASSERT_EQ(answer, ILoginSecretStore::Answer::Done);

    ILoginSecretStore::Entry read;
    ASSERT_EQ(store.read(read), ILoginSecretStore::Answer::Done);
    EXPECT_EQ(read.login, written.login);
    EXPECT_EQ(read.password, written.password);

    EXPECT_EQ(store.remove(), ILoginSecretStore::Answer::Done);
    EXPECT_EQ(store.read(read), ILoginSecretStore::Answer::NotFound);
    // Nothing is left to remove here, yet the answer must be Done: only a read reports a missing
    // entry as NotFound.
    EXPECT_EQ(store.remove(), ILoginSecretStore::Answer::Done);
}

} // namespace
