#pragma once

#include <weftline/sequence/exception.h>
#include <zyl/protocol/protocolrecords.h>

#include <QSet>
#include <QString>
#include <QVariant>

// The protocol accounts the service keeps for the Zyl account.
namespace NZylServer::NIdentity {

namespace NContacts {
extern QString const method;
QVariant param();
// The required array "contacts" of account addresses.
QSet<AccountBuddy> parse(QVariant const& a_answer);
} // namespace NContacts

namespace NMerge {
extern QString const method;
// {"cookie": the cookie a bot sent to the account to add}
QVariant param(QString const& a_cookie);
void parse(QVariant const& a_answer);
} // namespace NMerge

namespace NDelete {
extern QString const method;
// {"contact": the account's address}
QVariant param(Buddy const& a_contact);
void parse(QVariant const& a_answer);
// 7001 (no such account) becomes AccountNotFoundIdentityError; any other
// failure stays what it was, so a removal the service did not make is
// never taken for done.
[[noreturn]] void catchFailed(sequence::exception const& a_error);
} // namespace NDelete

} // namespace NZylServer::NIdentity
