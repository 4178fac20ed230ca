/*
 * Builds the texts of accounts, identities and errors for log lines and user messages. The sets
 * are QSets, so the order of entries within a line is not fixed.
 */
#include "synclog.h"

#include <weftline/sequence/logic_error.h>
#include <zyl/kernel/iaccount.h>

#include <QStringList>

#include <sstream>

namespace NAccountsPlugins {

std::wstring accountsLog(QSet<Ptr<IAccount>> const& a_accounts)
{
    if (a_accounts.isEmpty())
        return L"(empty set)";
    QStringList ids;
    for (Ptr<IAccount> const& account : a_accounts)
        ids << account->id();
    return ids.join(QStringLiteral(", ")).toStdWString();
}

std::wstring identityLog(QSet<AccountBuddy> const& a_identity)
{
    std::wostringstream text;
    text << L"set{ ";
    // Each buddy is followed by a space: two give "set{ a b }", none gives "set{ }".
    for (AccountBuddy const& buddy : a_identity)
        text << buddy << L' ';
    text << L'}';
    return text.str();
}

std::wstring errorLog(sequence::exception const& a_error)
{
    return sequence::info(a_error).toStdWString();
}

QString accountLine(Ptr<IAccount> const& a_account)
{
    return a_account->uin() + QStringLiteral(" (") + a_account->protocolName() + QLatin1Char(')');
}

} // namespace NAccountsPlugins
