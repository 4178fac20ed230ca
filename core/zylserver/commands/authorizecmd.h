#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/sequence/exception.h>

#include <QString>
#include <QVariant>

class IAccount;

// The cookie login.
namespace NZylServer {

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
