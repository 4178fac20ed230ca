/*
 * Pins what callers of the service client can rely on in its errors: which base classes catch
 * them, the text and plug-in tag they carry, and the properties that name what failed. The errors
 * travel as pointers, so the class checks really throw and catch each one, and whoever catches it
 * deletes it. Text and property checks build the errors directly without throwing. The last tests
 * cover an error that has no plug-in tag and the two ready-made notification definitions.
 */
#include "callerrors.h"
#include "historyerrors.h"
#include "pingerrors.h"
#include "pluginerrors.h"
#include "unknownerror.h"

#include <zyl/plugins/zylservererrors.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Whether a handler for Handler* catches the error thrown by pointer, as
// the service client throws and its callers catch.
template <class Handler, class Error> bool catches(Error* a_error)
{
    // A pointer is caught by a handler for a public, unambiguous base of its class. Dropping a
    // base, making it private or inheriting it twice without virtual would all turn the answer to
    // false.
    try {
        // What is thrown has the static type of the argument, so for the errors made by a factory
        // it is the factory's declared return type that counts.
        throw a_error;
    } catch (Handler* caught) {
        // The delete goes through the handler's type, which needs a virtual destructor in each
        // base used here.
        delete caught;
        // Handler is tried first; the std::exception branch takes what it misses. An error with no
        // std::exception base would escape from both.
        return true;
    } catch (std::exception* other) {
        delete other;
        return false;
    }
}

} // namespace

// The rows expecting false matter as much as the others: a new common base would make an existing
// handler catch errors that it lets pass today.
TEST(ZylServerErrors, CallersTellTheKindsApartByClass)
{
    using namespace NZylServer;
    struct Case
    {
        char const* name;
        bool caught;
        bool expected;
    };
    // The errors are thrown and caught while this table is being filled; the loop below only
    // compares. ZylServerNotAuthorizeError is not an AuthorizeError and SettingNotFoundError is
    // not a SettingError, whatever their names suggest, so a caller that wants them has to name
    // them. The account error is a ZylPluginError but not a ZylServerError.
    Case const cases[] = {
        { "timeout as AuthorizeError", catches<AuthorizeError>(new ChatbackAuthorizeTimeoutError), true },
        { "timeout as ZylServerError", catches<ZylServerError>(new ChatbackAuthorizeTimeoutError), true },
        { "timeout as ZylPluginError", catches<ZylPluginError>(new ChatbackAuthorizeTimeoutError), true },
        { "timeout as BaseLogicError", catches<BaseLogicError>(new ChatbackAuthorizeTimeoutError), true },
        { "cookie as AuthorizeError", catches<AuthorizeError>(new InvalidCookieError("id")), true },
        { "not supported as AuthorizeError", catches<AuthorizeError>(new ChatbackAuthorizeNotSupportError("")), true },
        { "not authorize as AuthorizeError", catches<AuthorizeError>(new ZylServerNotAuthorizeError), false },
        { "account not found as IdentityError", catches<IdentityError>(new AccountNotFoundIdentityError), true },
        { "account not found as ZylPluginError", catches<ZylPluginError>(new AccountNotFoundIdentityError), true },
        { "account not found as ZylServerError", catches<ZylServerError>(new AccountNotFoundIdentityError), false },
        { "authorized as unknownError", catches<zylServer::unknownError>(new zylServer::authorized), true },
        { "authorized as BaseLogicError", catches<BaseLogicError>(new zylServer::authorized), true },
        { "authorized as ZylPluginError", catches<ZylPluginError>(new zylServer::authorized), false },
        { "wrong version as SettingError", catches<SettingError>(new WrongSettingVersionError), true },
        { "setting not found as SettingError", catches<SettingError>(new SettingNotFoundError), false },
        { "fault as ZylServerResponceError", catches<ZylServerResponceError>(new ZylServerResponceFailed), true },
        { "invalid json as ZylServerResponceError",
            catches<ZylServerResponceError>(new ZylServerInvalidJsonResponceError("")), true },
        { "not ready as ZylServerResponceError", catches<ZylServerResponceError>(new ZylServerNotReadyError), false },
        { "no connection as ZylServerError", catches<ZylServerError>(new ConnectionNotFoundError("a")), true },
        { "ping as ZylServerError", catches<ZylServerError>(new InvalidePingError(1, 1)), true },
        { "ping timeout as ZylServerError", catches<ZylServerError>(new PingTimoutError), true },
        { "post as HistoryError", catches<HistoryError>(PostMessagesError::nullConversationId()), true },
        { "new conversation as HistoryError", catches<HistoryError>(new NewConversationError), true },
        { "get message as HistoryError", catches<HistoryError>(new GetMessageError), true },
        { "get conversation as HistoryError", catches<HistoryError>(new GetConversationError), true },
        { "fetch as HistoryError", catches<HistoryError>(new FetchConversationError), true },
        { "history as SettingError", catches<SettingError>(new FetchConversationError), false },
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.expected, c.caught) << c.name;
}

TEST(ZylServerErrors, TextsAndTags)
{
    using namespace NZylServer;
    struct Case
    {
        // Held through the common base, so info() and property() are reached just as a handler for
        // ZylPluginError would reach them.
        std::shared_ptr<ZylPluginError> error;
        QString text;
        QString plugin;
    };
    QString const server = "zyl-server";
    // Texts are compared letter by letter, so any change of wording shows up here. The server
    // errors put the plug-in name before their message, even when the message is empty. The
    // account error has no such prefix and its tag is an empty string. The factories of
    // PostMessagesError return a bare pointer, which the shared_ptr takes over.
    Case const cases[] = {
        { std::make_shared<ZylServerError>(""), "zyl-server: ", server },
        { std::make_shared<ZylServerNotAuthorizeError>(), "zyl-server: not authorize", server },
        { std::make_shared<ChatbackAuthorizeTimeoutError>(),
            "zyl-server: chatback authorize timeout. bot don't responsible", server },
        { std::make_shared<InvalidCookieError>("id"), "zyl-server: invalide authorize cookie", server },
        { std::make_shared<ConnectionNotFoundError>("a"), "zyl-server: connection for zyl account not found", server },
        { std::make_shared<ZylServerResponceFailed>(), "zyl-server: fault zyl server responce", server },
        { std::make_shared<ZylServerNotReadyError>(), "zyl-server: zyl server not ready", server },
        { std::make_shared<InvalidePingError>(1, 3), "zyl-server: incorect ping responce", server },
        { std::make_shared<PingTimoutError>(), "zyl-server: ping timout", server },
        { std::make_shared<WrongSettingVersionError>(), "zyl-server: wrong setting version", server },
        { std::make_shared<SettingNotFoundError>(), "zyl-server: setting not found", server },
        { std::make_shared<AccountNotFoundIdentityError>(), "acccount not found", "" },
        { std::shared_ptr<ZylPluginError>(PostMessagesError::nullConversationId()),
            "zyl-server: conversation id is null", server },
        { std::shared_ptr<ZylPluginError>(PostMessagesError::nullMessageId(7)),
            "zyl-server: server saved message with null id", server },
        { std::shared_ptr<ZylPluginError>(PostMessagesError::countMismatch(7)),
            "zyl-server: server responce not equal size of posted messages", server },
        { std::make_shared<NewConversationError>(), "zyl-server: server saved conversation with null server id",
            server },
        { std::make_shared<GetMessageError>(), "zyl-server: get message with null id", server },
        { std::make_shared<GetConversationError>(), "zyl-server: get conversation with null id", server },
        { std::make_shared<FetchConversationError>(), "zyl-server: fetch conversation with null id", server },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.text, c.error->info());
        // what() is the same for all of these errors; only info() tells them apart.
        EXPECT_STREQ("zyl plugin logic error", c.error->what());
        QVariant const plugin = c.error->property("plugin");
        // The type is checked first because a missing property also reads as an empty string,
        // which would satisfy the row whose tag is empty.
        ASSERT_EQ(QMetaType::QString, plugin.userType());
        EXPECT_EQ(c.plugin, plugin.toString());
    }
}

TEST(ZylServerErrors, PropertiesNameWhatFailed)
{
    using namespace NZylServer;
    InvalidCookieError const cookie("icq:1");
    EXPECT_EQ("***", cookie.property("cookie").toString()) << "the cookie itself never reaches a log";
    EXPECT_EQ("icq:1", cookie.property("id").toString());

    // An account without an id still names itself.
    ConnectionNotFoundError const noConnection { QString() };
    // A property that was never set would read as an empty string too, so only isValid() shows
    // that the id was recorded.
    ASSERT_TRUE(noConnection.property("id").isValid());
    EXPECT_EQ("", noConnection.property("id").toString());

    // Different numbers, so that swapping the two constructor arguments would be noticed.
    InvalidePingError const ping(4, 6);
    EXPECT_EQ(4, ping.property("ping").toInt());
    EXPECT_EQ(6, ping.property("pong").toInt());

    // The factory hands over ownership, and the unique_ptr deletes the error.
    std::unique_ptr<PostMessagesError> const post(PostMessagesError::countMismatch(42));
    EXPECT_EQ(42u, post->property("conversationId").toULongLong());
    FetchConversationError const fetch;
    // Zero is also what an absent property converts to, hence the check that it exists.
    ASSERT_TRUE(fetch.property("serverId").isValid());
    EXPECT_EQ(0u, fetch.property("serverId").toULongLong());

    // The response, method and id are added after construction, so an error can be created where
    // parsing fails and completed where the request is known.
    ZylServerInvalidJsonResponceError invalid("invalid root json responce tag");
    invalid.invalideJson("{}");
    invalid.method("zyl.test.ping");
    invalid.id("5");
    EXPECT_EQ("{}", invalid.property("invalideJson").toString());
    EXPECT_EQ("zyl.test.ping", invalid.property("method").toString());
    EXPECT_EQ("5", invalid.property("id").toString());
}

TEST(ZylServerErrors, AuthorizedIsAPlainLogicError)
{
    zylServer::authorized const error;
    EXPECT_STREQ("unknownError: authorized", error.what());
    // Only the first line of info() is fixed; what follows the line break is left open.
    EXPECT_EQ("unknown error zyl", error.info().section('\n', 0, 0));
    // Code that reads the plugin property must expect it to be absent on this error.
    EXPECT_FALSE(error.property("plugin").isValid());
}

TEST(ZylServerErrors, PluginDefinitions)
{
    notification::CError const plugin(NZylServer::pluginError);
    notification::CError const notImplemented(NZylServer::notImplement);
    EXPECT_EQ(QString::fromUtf8("Неизвестная ошибка плагина"), plugin.message());
    EXPECT_EQ("NOT IMPLEMET", notImplemented.message());
    // Both definitions share the header, the type and the empty icon, and differ in message and
    // error type. Neither may equal NoError, or a failure would pass for success.
    for (notification::CError const* error : { &plugin, &notImplemented }) {
        EXPECT_EQ(QString::fromUtf8("Ошибка"), error->header());
        EXPECT_EQ("error", error->type());
        EXPECT_TRUE(error->icon().isNull());
        EXPECT_NE(*error, notification::NoError);
    }
    // The two error types are neighbours, so a new one cannot be slipped in between without
    // failing here.
    EXPECT_EQ(NZylServer::pluginError.errorType() + 1, NZylServer::notImplement.errorType());
}
