#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/sequence/exception.h>

#include <QString>
#include <QVariant>

class IAccount;

// Chatback (the service's bots send a cookie to an account) and the cookie
// login.
namespace NZylServer {

namespace NAuthorize::NChatback {
extern QString const method;
// {"contact": the account's address, "resource": its resource name, when
// it has one}
QVariant param(Ptr<IAccount> const& a_account);
// The answer is not read.
void parse(QVariant const& a_answer);
} // namespace NAuthorize::NChatback

namespace NAuthorize::NAuthorize {
extern QString const method;
// {"contact": the account's address, "cookie": the cookie}
QVariant param(Ptr<IAccount> const& a_account, QString const& a_cookie);
// The answer is not read: no fault is success.
void parse(QVariant const& a_answer);
// A refused cookie (fault 5001) becomes InvalidCookieError; anything else
// is raised again unchanged.
[[noreturn]] void catchFailed(sequence::exception const& a_error, Ptr<IAccount> const& a_account);
} // namespace NAuthorize::NAuthorize

} // namespace NZylServer
