/*
 * Checks the error classes and the text made from them. A BaseLogicError carries a what string, a
 * readable text and named properties, and info renders the last two, falling back to what when the
 * text is empty. Errors are thrown as pointers, so a test that catches one hands it to a
 * sequence::exception, which owns and deletes it. The other interfaces of an error are then
 * reached by dynamic_cast from the std::exception pointer.
 */
#include "outcome.h"
#include <weftline/sequence/check_exception.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A type of its own, so that the notify test can tell whether the wrapped class survives as a
// base. Its null text makes info fall back to "test error".
class CTestError : public BaseLogicError
{
public:
    CTestError()
        : BaseLogicError("test error", QString())
    {
    }
};

TEST(LogicError, InfoRendersTheTextAndTheDetails)
{
    struct Case
    {
        char const* name;
        QString text;
        // A QVariantMap iterates in key order, so the expected lines are sorted by key, whatever
        // the order of insertion.
        QVariantMap properties;
        QString expected;
    };
    QVariantMap nested;
    nested.insert(QStringLiteral("b"), 2);
    // The "map:" line is present even without properties. Each property gives key, type name and
    // value; items of a nested list or map go on lines of their own, indented by two spaces. The
    // last case holds QString::arg markers, which must come through as they are and not be filled
    // with details.
    std::vector<Case> const cases = {
        { "no details", QStringLiteral("register notification handler failed"), {},
            QStringLiteral("register notification handler failed\nmap:") },
        { "a string", QStringLiteral("t"), { { QStringLiteral("uin"), QStringLiteral("42") } },
            QStringLiteral("t\nmap:\nuin:QString: 42") },
        { "a list", QStringLiteral("t"), { { QStringLiteral("items"), QVariantList { 1, 2 } } },
            QStringLiteral("t\nmap:\nitems:list:\n  * int: 1\n  * int: 2") },
        { "a map in a map", QStringLiteral("t"), { { QStringLiteral("a"), nested }, { QStringLiteral("c"), true } },
            QStringLiteral("t\nmap:\na:map:\n  b:int: 2\nc:bool: true") },
        { "empty text", QString(), {}, QStringLiteral("what text\nmap:") },
        { "placeholders in the text", QStringLiteral("50%1 %2"), {}, QStringLiteral("50%1 %2\nmap:") },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        BaseLogicError error("what text", item.text);
        for (auto it = item.properties.constBegin(); it != item.properties.constEnd(); ++it)
            error.setProperty(it.key(), it.value());
        EXPECT_EQ(error.info(), item.expected);
    }
}

TEST(LogicError, NullValueRemovesAProperty)
{
    BaseLogicError error("w", QStringLiteral("t"));
    // Removing a key that was never set is allowed and must not create an entry.
    error.setProperty(QStringLiteral("absent"), QVariant());
    EXPECT_FALSE(error.property(QStringLiteral("absent")).isValid());
    error.setProperty(QStringLiteral("uin"), 1);
    error.setProperty(QStringLiteral("uin"), 2);
    EXPECT_EQ(error.property(QStringLiteral("uin")), QVariant(2));
    error.setProperty(QStringLiteral("uin"), QVariant());
    EXPECT_FALSE(error.property(QStringLiteral("uin")).isValid());
    // A removed property leaves no line behind; the text equals that of an error that never had
    // one.
    EXPECT_EQ(error.info(), QStringLiteral("t\nmap:"));
}

TEST(LogicError, ThrowExceptionRaisesAnOwningHandle)
{
    auto* raised = new undefineError;
    try {
        throw_exception(raised);
        // Reached only if throw_exception returns, which it must not do for a non-null error.
        FAIL() << "throw_exception returned";
    } catch (sequence::exception const& a_exception) {
        // The handle holds the very object passed in, not a copy, and deletes it when the last
        // handle goes.
        EXPECT_EQ(a_exception.get(), raised);
        EXPECT_STREQ(a_exception.get()->what(), "undefine error");
        EXPECT_EQ(sequence::info(a_exception), QStringLiteral("undefine error\nmap:"));
    }
    // A null pointer is stopped by an assertion, so no empty handle is thrown.
    std::string const text = assertionText([] { throw_exception(nullptr); });
    EXPECT_EQ(text.rfind("assert \"a_exception\" at notification/notificationcenter.cpp@", 0), 0u) << text;
}

TEST(LogicError, InfoOfOtherExceptionsIsTheirWhat)
{
    EXPECT_EQ(sequence::info(sequence::exception(new std::runtime_error("plain"))), QStringLiteral("plain"));
    // Text outside Latin-1 shows that the bytes of what are decoded as UTF-8.
    EXPECT_EQ(sequence::info(sequence::exception(new std::runtime_error("Ошибка"))), QStringLiteral("Ошибка"));
    EXPECT_EQ(sequence::info(sequence::exception()), QString());
}

TEST(CheckException, IsAShownErrorWithTheCaptionError)
{
    // Declared outside the try block so that the pointer outlives the handler and can be given an
    // owner below.
    std::exception const* thrown = nullptr;
    try {
        throw new CCheckException(QStringLiteral("bad group name"));
    } catch (std::exception const* a_error) {
        thrown = a_error;
    }
    sequence::exception const owned(thrown);
    auto const* check = dynamic_cast<ICheckException const*>(thrown);
    // ASSERT, not EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(check, nullptr);
    EXPECT_STREQ(thrown->what(), "check exception");
    EXPECT_EQ(check->message(), QStringLiteral("bad group name"));
    EXPECT_EQ(check->caption(), QStringLiteral("error"));
    EXPECT_EQ(check->icon(), QString());
    EXPECT_TRUE(check->needShow());
    EXPECT_FALSE(check->mayDisable());
    EXPECT_NE(dynamic_cast<IError const*>(thrown), nullptr);
}

TEST(Notify, IsBothALogicErrorOfItsKindAndANotification)
{
    std::exception const* thrown = nullptr;
    try {
        throw new notify<CTestError>(QStringLiteral("m"), QStringLiteral("@error@"), QString());
    } catch (std::exception const* a_error) {
        thrown = a_error;
    }
    sequence::exception const owned(thrown);
    EXPECT_NE(dynamic_cast<CTestError const*>(thrown), nullptr);
    auto const* shown = dynamic_cast<INotification const*>(thrown);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->message(), QStringLiteral("m"));
    EXPECT_EQ(shown->caption(), QStringLiteral("@error@"));
    // Only the logic error part is rendered: the message "m" belongs to the notification and does
    // not appear.
    EXPECT_EQ(sequence::info(owned), QStringLiteral("test error\nmap:"));
}

} // namespace
