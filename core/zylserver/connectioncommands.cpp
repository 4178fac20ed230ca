/*
 * Builds the parameters and reads the answers of two service calls, the cookie authorisation and
 * the generation of a client id. Each call has its own namespace with the method name, param() and
 * parse(). The authorisation adds catchFailed(), which turns one fault code into an error of its
 * own.
 */
#include "connectioncommands.h"

#include "callerrors.h"
#include "variantbuilder.h"
#include "variantparser.h"

#include <weftline/sequence/logic_error.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/plugins/zylservererrors.h>

#include <QVariantMap>

namespace NZylServer {

namespace {

int const kRefusedCookie = 5001;

} // namespace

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
    auto const* fault = dynamic_cast<ZylServerResponceFailed const*>(a_error.get());
    bool isNumber = false;
    // A code that is missing or no number gives 0 and leaves isNumber false; the flag is tested
    // after toInt() has set it.
    if (fault && fault->property(QStringLiteral("code")).toInt(&isNumber) == kRefusedCookie && isNumber)
        throw_exception(new InvalidCookieError(a_account->id()));
    // A fault with another code, or an error that is no ZylServerResponceFailed, goes on
    // unchanged.
    throw a_error;
}

} // namespace NAuthorize::NAuthorize

namespace NInfo::NCliendId {

QString const method = QStringLiteral("zyl.info.client_id.generate");

QVariant param()
{
    return QVariantMap();
}

int parse(QVariant const& a_answer)
{
    return NParser::member<int, true>(QStringLiteral("client_id"), 0).from(a_answer);
}

} // namespace NInfo::NCliendId

} // namespace NZylServer
