/*
 * Builds the parameters of the two authorisation calls and translates the failure of the cookie
 * login. Both identify the account by its address under "contact"; catchFailed() serves the cookie
 * call alone.
 */
#include "commands/authorizecmd.h"

#include "commands/faultcode.h"

#include "variantbuilder.h"

#include <weftline/sequence/logic_error.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/plugins/zylservererrors.h>

#include <QVariantMap>

namespace NZylServer {

namespace {

int const kRefusedCookie = 5001;

} // namespace

namespace NAuthorize::NChatback {

QString const method = QStringLiteral("zyl.authorize.chatback");

QVariant param(Ptr<IAccount> const& a_account)
{
    QVariantMap params { { QStringLiteral("contact"), NParser::build(a_account->buddy()) } };
    QString const resource = a_account->resourceName();
    // The key is left out, not sent empty, when the account has no resource name.
    if (!resource.isEmpty())
        params.insert(QStringLiteral("resource"), resource);
    return params;
}

void parse(QVariant const&) { }

} // namespace NAuthorize::NChatback

namespace NAuthorize::NAuthorize {

QString const method = QStringLiteral("zyl.authorize.cookie");

QVariant param(Ptr<IAccount> const& a_account, QString const& a_cookie)
{
    return QVariantMap { { QStringLiteral("contact"), NParser::build(a_account->buddy()) },
        { QStringLiteral("cookie"), a_cookie } };
}

void parse(QVariant const&) { }

void catchFailed(sequence::exception const& a_error, Ptr<IAccount> const& a_account)
{
    // Only this code is translated, and the new error carries the account's id, not the fault's
    // text. Any other failure reaches the caller as it came.
    if (faultCode(a_error) == kRefusedCookie)
        throw_exception(new InvalidCookieError(a_account->id()));
    throw a_error;
}

} // namespace NAuthorize::NAuthorize

} // namespace NZylServer
