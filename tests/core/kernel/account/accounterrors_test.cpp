/*
 * Checks which notification error an account makes of a protocol error code, what its text says
 * and which account it is about. The fixture gives the account "123" a caption, and
 * connectionError() turns a plain number into the code, so that numbers can be listed in loops.
 */
#include "accounterrors.h"
#include "core/kernel/fakes/kernel_world.h"

#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

class AccountErrorsTest : public testing::Test
{
protected:
    AccountErrorsTest()
    {
        // No protocol is needed here; the caption is set by hand because the ban message quotes
        // it.
        m_account->init(nullptr);
        m_account->updateProtocolInfo({ { PROPERTIES::Caption, QStringLiteral("Work") } });
    }

    notification::CError connectionError(int a_code) const
    {
        ProtocolErrors const code = ProtocolErrors(a_code);
        return NKernel::NAccount::makeConnectionError(m_account, code);
    }

    KernelWorld m_world;
    // Declared after m_world, which makes it: members are initialised in the order of their
    // declaration.
    Ptr<NKernel::CAccount> m_account = m_world.account(QStringLiteral("123"));
};

TEST_F(AccountErrorsTest, ConnectionCodesChooseTheirError)
{
    for (int code : { 1, 3, 4 })
        EXPECT_TRUE(connectionError(code) == NErrors::NAccount::authorizeConnectionError) << code;
    EXPECT_TRUE(connectionError(5) == NKernel::NAccount::makeConnectionInProgressError(m_account));
    EXPECT_TRUE(connectionError(12) == NErrors::NAccount::disconnectedError);
    EXPECT_TRUE(connectionError(13) == NErrors::NAccount::anotherConnectionError);
    EXPECT_TRUE(connectionError(14) == NErrors::NAccount::accountBannedError);
    // The gaps between the known codes, with 0 below and 16 above them, fall back to the unknown
    // error.
    for (int code : { 0, 2, 6, 7, 8, 9, 10, 11, 15, 16 })
        EXPECT_TRUE(connectionError(code) == NErrors::NAccount::unknownConnectionError) << code;
}

TEST_F(AccountErrorsTest, ABanNamesTheUinBeforeTheCaption)
{
    EXPECT_EQ(connectionError(14).message(),
        QStringLiteral("Учетная запись 123 (Work) временно заблокирована IM сервером fake"));
}

// Every warning of the account is about it, and so takes the place of the
// one before it on the screen; the copy that a failed operation carries,
// and what it posts, keep that.
TEST_F(AccountErrorsTest, EveryErrorIsAboutItsAccount)
{
    QString const about = notification::aboutAccount(QStringLiteral("fake"), QStringLiteral("123"));
    ProtocolErrors const code = ProtocolErrors(12);
    for (notification::CError const& error :
        { connectionError(12), connectionError(16), NKernel::NAccount::makeSetMyAvatarError(m_account, code),
            NKernel::NAccount::makeProtocolError(m_account, QStringLiteral("x")) }) {
        notification::CError const copy(error);
        EXPECT_EQ(copy.about(), about) << error.message().toStdString();
    }
    // Assignment has to take over the account too: an error about 123 is about 456 afterwards.
    // Keeping the old value would let it replace the wrong account's warning.
    notification::CError assigned = connectionError(12);
    assigned = NKernel::NAccount::makeConnectionError(m_world.account(QStringLiteral("456")), code);
    EXPECT_EQ(assigned.about(), notification::aboutAccount(QStringLiteral("fake"), QStringLiteral("456")));
}

} // namespace
