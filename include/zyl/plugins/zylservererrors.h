#pragma once

#include <weftline/sequence/exception.h>
#include <zyl/plugins/zylpluginerror.h>

#include <stdexcept>

// An error of the Zyl service: tag "zyl-server", text "zyl-server: " and
// the message. Callers tell the kinds below apart by their class.
class ZylServerError : public ZylPluginError
{
public:
    explicit ZylServerError(QString const& a_message)
        : ZylPluginError(QStringLiteral("zyl-server"), QStringLiteral("zyl-server: ") + a_message)
    {
    }
};

// A command that needs an authorised connection was called before the login.
class ZylServerNotAuthorizeError : public ZylServerError
{
public:
    ZylServerNotAuthorizeError()
        : ZylServerError(QStringLiteral("not authorize"))
    {
    }
};

// A call while the stream cannot send: it is down, as while the connection
// is being made again.
class ZylServerNotReadyError : public ZylServerError
{
public:
    ZylServerNotReadyError()
        : ZylServerError(QStringLiteral("zyl server not ready"))
    {
    }
};

namespace NZylServer {

// A request that was still waiting when its stream ended: the stream
// reports its own end, so this is no fault of the request.
class RequestDroppedByStreamEnd : public std::logic_error
{
public:
    RequestDroppedByStreamEnd()
        : std::logic_error("clean defer request")
    {
    }

protected:
    explicit RequestDroppedByStreamEnd(char const* a_what)
        : std::logic_error(a_what)
    {
    }
};

// A request the service refused as not logged in on a stream the client
// had logged in on: the service lost the login (it restarted), and the
// client logs in again. Like a stream's end, no fault of the request.
class RequestRefusedForLostLogin : public RequestDroppedByStreamEnd
{
public:
    RequestRefusedForLostLogin()
        : RequestDroppedByStreamEnd("service lost the login")
    {
    }
};

inline bool droppedByStreamEnd(sequence::exception const& a_error)
{
    return dynamic_cast<RequestDroppedByStreamEnd const*>(a_error.get()) != nullptr;
}

// The plug-in front holds no connection for the Zyl account named in "id":
// there is none yet, or it is being made again.
class ConnectionNotFoundError : public ZylServerError
{
public:
    explicit ConnectionNotFoundError(QString const& a_accountId)
        : ZylServerError(QStringLiteral("connection for zyl account not found"))
    {
        // An account without an id still names itself, as an empty id.
        setProperty(QStringLiteral("id"), a_accountId.isNull() ? QLatin1String("") : a_accountId);
    }
};

// A call that found no stream to go by: the account's connection is gone or
// between two streams, as while it is being made again.
inline bool noStreamForCall(sequence::exception const& a_error)
{
    return dynamic_cast<ConnectionNotFoundError const*>(a_error.get()) != nullptr
        || dynamic_cast<::ZylServerNotReadyError const*>(a_error.get()) != nullptr;
}

// Groups the failures of proving that the user owns an account.
class AuthorizeError : public ZylServerError
{
public:
    using ZylServerError::ZylServerError;
};

// No bot sent the cookie in time.
class ChatbackAuthorizeTimeoutError : public AuthorizeError
{
public:
    ChatbackAuthorizeTimeoutError()
        : AuthorizeError(QStringLiteral("chatback authorize timeout. bot don't responsible"))
    {
    }
};

// The account's network cannot receive the cookie from a bot.
class ChatbackAuthorizeNotSupportError : public AuthorizeError
{
public:
    using AuthorizeError::AuthorizeError;
};

// The service refused the cookie (fault 5001); "id" names the account it
// was sent for. "cookie" is there, masked: the error's details reach logs.
class InvalidCookieError : public AuthorizeError
{
public:
    explicit InvalidCookieError(QString const& a_accountId)
        : AuthorizeError(QStringLiteral("invalide authorize cookie"))
    {
        setProperty(QStringLiteral("cookie"), QStringLiteral("***"));
        setProperty(QStringLiteral("id"), a_accountId);
    }
};

class SettingError : public ZylServerError
{
public:
    using ZylServerError::ZylServerError;
};

// The service keeps another version than the one sent (fault 2001).
class WrongSettingVersionError : public SettingError
{
public:
    WrongSettingVersionError()
        : SettingError(QStringLiteral("wrong setting version"))
    {
    }
};

// The service keeps no setting of that name (fault 2002).
class SettingNotFoundError : public ZylServerError
{
public:
    SettingNotFoundError()
        : ZylServerError(QStringLiteral("setting not found"))
    {
    }
};

// Groups the failures of the identity commands. Not a ZylServerError: the
// account sync handles them apart from failures of the service itself.
class IdentityError : public ZylPluginError
{
public:
    using ZylPluginError::ZylPluginError;
};

// The service knows no such account in the identity (fault 7001).
class AccountNotFoundIdentityError : public IdentityError
{
public:
    AccountNotFoundIdentityError()
        : IdentityError(QLatin1String(""), QStringLiteral("acccount not found"))
    {
    }
};

} // namespace NZylServer
