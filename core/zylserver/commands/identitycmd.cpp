/*
 * Builds parameters and reads answers for the calls that list, merge and delete the account's
 * contacts. The list comes back as a set, while merge and delete read nothing from their answers;
 * a failed delete goes through catchFailed, which picks out one fault code.
 */
#include "commands/identitycmd.h"

#include "commands/faultcode.h"
#include "variantbuilder.h"
#include "variantparser.h"

#include <weftline/sequence/logic_error.h>
#include <zyl/plugins/zylservererrors.h>

#include <QVariantMap>

namespace NZylServer::NIdentity {

namespace {

int const kAccountNotFound = 7001;

} // namespace

namespace NContacts {

QString const method = QStringLiteral("zyl.identity.contacts");

QVariant param()
{
    return QVariantMap();
}

QSet<AccountBuddy> parse(QVariant const& a_answer)
{
    QList<AccountBuddy> const contacts
        = NParser::list<AccountBuddy>(NParser::requiredMember(a_answer, QStringLiteral("contacts")), AccountBuddy());
    return QSet<AccountBuddy>(contacts.begin(), contacts.end());
}

} // namespace NContacts

namespace NMerge {

QString const method = QStringLiteral("zyl.identity.merge");

QVariant param(QString const& a_cookie)
{
    return QVariantMap { { QStringLiteral("cookie"), a_cookie } };
}

void parse(QVariant const&) { }

} // namespace NMerge

namespace NDelete {

QString const method = QStringLiteral("zyl.identity.contact.delete");

QVariant param(Buddy const& a_contact)
{
    return QVariantMap { { QStringLiteral("contact"), NParser::build(a_contact) } };
}

void parse(QVariant const&) { }

void catchFailed(sequence::exception const& a_error)
{
    // A failure that is no service fault gives -1 here and so takes the second path; both paths
    // throw, as the [[noreturn]] declaration demands.
    if (faultCode(a_error) == kAccountNotFound)
        throw_exception(new AccountNotFoundIdentityError);
    throw a_error;
}

} // namespace NDelete

} // namespace NZylServer::NIdentity
