/*
 * Pins the two steps from a password to its login digest: cutting the password, then hashing it
 * with a key.
 */
#include "network/fakes/buffers.h"

#include "loginhash.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork::NOscar;

TEST(LoginHashTest, AnIcqPasswordIsCutToEightCharactersAndAnAimOneIsKeptWhole)
{
    EXPECT_EQ(QStringLiteral("12345678"), loginPassword(QStringLiteral("123456789"), false));
    EXPECT_EQ(QStringLiteral("short"), loginPassword(QStringLiteral("short"), false));
    EXPECT_EQ(QStringLiteral("123456789"), loginPassword(QStringLiteral("123456789"), true));
}

// MD5(key, MD5(password), "AOL Instant Messenger (SM)"), worked out apart
// from the code for the key 01 02 ... 0A.
TEST(LoginHashTest, HashCoversKeyPasswordDigestAndTheMethodString)
{
    QByteArray const key = hex("0102030405060708090A");
    EXPECT_EQ(hex("8FA2950E63BAD8A34D46A81EAD166B9E"), loginHash(key, QStringLiteral("secret")));
    EXPECT_EQ(hex("7B954602C39316C7B3534B718F07C903"), loginHash(key, QStringLiteral("12345678")));
    // loginHash() takes the password as it is given, so an ICQ password has to go through
    // loginPassword() first.
    EXPECT_NE(loginHash(key, QStringLiteral("12345678")), loginHash(key, QStringLiteral("123456789")));
    // Latin-1 lacks U+0416, so this digest pins how the text is encoded.
    EXPECT_EQ(hex("3D3DB9CD417E6245B3C0E7D7D2155B99"), loginHash(key, QStringLiteral(u"p\u00E9\u0416")));
}

} // namespace
