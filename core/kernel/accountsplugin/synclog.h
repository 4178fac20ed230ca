#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/sequence/exception.h>
#include <zyl/protocol/protocolrecords.h>

#include <QSet>
#include <QString>

#include <string>

class IAccount;

namespace NAccountsPlugins {

// The log forms of the account sync: the ids of a set of protocol
// accounts, an identity as "set{ buddy[a]{..} buddy[a]{..} }", an error's
// text.
std::wstring accountsLog(QSet<Ptr<IAccount>> const& a_accounts);
std::wstring identityLog(QSet<AccountBuddy> const& a_identity);
std::wstring errorLog(sequence::exception const& a_error);

// An account as the sync's messages to the user list it: "uin (protocol)".
QString accountLine(Ptr<IAccount> const& a_account);

} // namespace NAccountsPlugins
