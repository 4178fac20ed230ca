/*
 * Checks how protocol error codes become exceptions with a log text and a user text, and how the
 * kernel's translators turn one failure into another. The first two tests compare fixed texts and
 * the numbering of the error definitions. The others run a failure through translated(), which
 * hands back whatever the translator threw, or an empty exception when it returned. Comparing the
 * object that comes back with the one passed in shows whether a failure was replaced or passed on.
 */
#include "account/writererrors.h"
#include "accounterrors.h"
#include "core/kernel/fakes/account_world.h"
#include <weftline/sequence/notification_interfaces.h>
#include <zyl/kernel/kernelerrors.h>

#include <gtest/gtest.h>

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

TEST(KernelErrorTexts, CodesOutsideTheTableAreUnknown)
{
    struct Case
    {
        int code;
        char const* text;
        QString shown;
    };
    // Codes 16, 18 and -1 have no text of their own and read as unknown, but keep their number in
    // both texts. Code 17 has one, so a gap at 16 does not end the known range.
    std::vector<Case> const cases = {
        { 0, "protocol error 0: no error", QStringLiteral("Ошибка протокола (код 0): нет ошибки") },
        { 15, "protocol error 15: proxy authication",
            QStringLiteral("Ошибка протокола (код 15): прокси-сервер не принял логин и пароль") },
        { 16, "protocol error 16: unknown error", QStringLiteral("Ошибка протокола (код 16): неизвестная ошибка") },
        { 17, "protocol error 17: connection lost", QStringLiteral("Ошибка протокола (код 17): соединение потеряно") },
        { 18, "protocol error 18: unknown error", QStringLiteral("Ошибка протокола (код 18): неизвестная ошибка") },
        { -1, "protocol error -1: unknown error", QStringLiteral("Ошибка протокола (код -1): неизвестная ошибка") },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.code);
        // The number goes in as it is, even -1, so the text lookup has to cope with it and code()
        // must give the same number back.
        kernel::operationError const error { ProtocolErrors(item.code) };
        EXPECT_STREQ(error.what(), item.text) << "the log's text";
        EXPECT_EQ(error.info(), item.shown) << "the user's text";
        EXPECT_EQ(int(error.code()), item.code);
    }
    EXPECT_STREQ(kernel::accountNotReadyError().what(), "account not ready for opearation");
    EXPECT_STREQ(kernel::accountDisconnectedError().what(), "accountNotReadyError: accountDisconnectedError");
    EXPECT_STREQ(kernel::contactListNotLoadedError().what(), "accountNotReadyError: contactListNotLoadedError");
}

TEST(KernelErrorTexts, TheWritersDefinitionsAreNumberedInTheirOrder)
{
    std::vector<notification::CErrorFactory const*> const definitions
        = { &::accountDisabledError, &::accountNotConnectedError, &::accountTemplateError, &::accountClNotLoadError,
              &::groupInActionError, &::contactInActionError, &NKernel::errorFromNotification };
    // Entry 0 is the base, so the loop starts at 1. The types must run without a gap:
    // accountNotConnectedError is one above accountDisabledError, and errorFromNotification, entry
    // 6, is six above it.
    for (size_t i = 1; i < definitions.size(); ++i)
        EXPECT_EQ(definitions[i]->errorType(), definitions[0]->errorType() + int(i));
}

// What a failure translator made of a failure: the error it threw, or null
// when it returned.
template <class Translate> sequence::exception translated(std::exception const* a_error, Translate a_translate)
{
    // Callers pass a newly allocated error and do not delete it themselves. get() later gives the
    // same address, which the pass-through checks compare.
    sequence::exception const failure(a_error);
    try {
        a_translate(failure);
    } catch (...) {
        // Captured inside the handler, since the current exception is only available there.
        return sequence::capture_exception();
    }
    return sequence::exception();
}

TEST(KernelErrorTexts, ARefusedStatusChangeNamesTheAccountError)
{
    AccountWorld world;
    Ptr<NKernel::CAccount> const account = world.makeAccount(QStringLiteral("12"));
    // Binds the account, because translated() calls a translator with the failure alone.
    auto const toOld
        = [account](sequence::exception const& a_failure) { NKernel::sendSetStatusToOldError(a_failure, account); };
    struct Case
    {
        int code;
        notification::CErrorFactory const* expected;
    };
    // Three different codes, for arguments, login and password, lead to the same authorization
    // error, while a rejected operation is told as a ban.
    std::vector<Case> const cases = {
        { ProtocolErrors::OperationRejected, &NErrors::NAccount::accountBannedError },
        { ProtocolErrors::InvalidArguments, &NErrors::NAccount::authorizeConnectionError },
        { ProtocolErrors::InvalidLogin, &NErrors::NAccount::authorizeConnectionError },
        { ProtocolErrors::InvalidPassword, &NErrors::NAccount::authorizeConnectionError },
        { ProtocolErrors::NetworkError, &NErrors::NAccount::connectionError },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.code);
        sequence::exception const result = translated(new kernel::operationError(ProtocolErrors(item.code)), toOld);
        auto const* const error = dynamic_cast<notification::CError const*>(result.get());
        // Stops before the dereference below when the result is not an account error.
        ASSERT_TRUE(error);
        EXPECT_TRUE(*error == *item.expected);
    }
    // NotConnected has no account error of its own here. The same address coming back shows that
    // the failure was neither copied nor replaced.
    auto* const notConnected = new kernel::operationError(ProtocolErrors::NotConnected);
    EXPECT_EQ(translated(notConnected, toOld).get(), notConnected) << "passed on as it is";
}

TEST(KernelErrorTexts, TranslatorsShowTheirOwnFamilyOnly)
{
    auto const blocked = [](sequence::exception const& a_failure) {
        NKernel::toAccountBlockedError(a_failure, QStringLiteral("Рабочий"), QStringLiteral("ICQ"));
    };
    sequence::exception const shown
        = translated(new kernel::operationRejected(ProtocolErrors::OperationRejected), blocked);
    ASSERT_TRUE(dynamic_cast<INotification const*>(shown.get()));
    EXPECT_EQ(dynamic_cast<INotification const*>(shown.get())->message(),
        QStringLiteral("Учетная запись \"Рабочий\" заблокированна сервером \"ICQ\". Попробуйте войти позже."));
    // The new error is a notification and an operation error at once, so handlers written for
    // operationError still catch it.
    EXPECT_TRUE(dynamic_cast<kernel::operationError const*>(shown.get())) << "still an operation error";
    // This error is not an operationRejected, so the translator must hand back the very same
    // object.
    auto* const other = new kernel::objectNotFound(ProtocolErrors::NotFound);
    EXPECT_EQ(translated(other, blocked).get(), other);

    // Empty means that the translator returned without throwing, so this failure was swallowed. An
    // account that is not ready is a different family and comes back untouched below.
    EXPECT_TRUE(
        translated(new kernel::objectNotFound(ProtocolErrors::NotFound), &NKernel::absorbOperationError).empty());
    auto* const notReady = new kernel::accountNotReadyError;
    EXPECT_EQ(translated(notReady, &NKernel::absorbOperationError).get(), notReady);
}

} // namespace
