#include "link_finder.h"

#include <QRegExp>

namespace textconvertor {
namespace {

// The schemes that start a link, then the characters an address may hold.
// National letters end an address.
QRegExp const& linkPattern()
{
    static QRegExp const pattern(
        QStringLiteral("(http://|https://|www\\.|ftp://|ftp\\.|sftp://|smb://|file:/|rsync://|svn://|svn\\+ssh://)"
                       "[a-zA-Z0-9*\\-._/~?=&#+%()\\[\\]:;,!@\\\\]*"),
        Qt::CaseSensitive, QRegExp::RegExp);
    return pattern;
}

} // namespace

QList<QPair<int, int>> findLinkAddresses(QString const& a_text)
{
    QRegExp pattern = linkPattern();
    QList<QPair<int, int>> links;
    for (int at = pattern.indexIn(a_text, 0); at >= 0; at = pattern.indexIn(a_text, at + 1))
        links.append(qMakePair(at, pattern.matchedLength()));
    return links;
}

bool isLinkAddress(QString const& a_text)
{
    QRegExp pattern = linkPattern();
    return pattern.exactMatch(a_text);
}

} // namespace textconvertor
