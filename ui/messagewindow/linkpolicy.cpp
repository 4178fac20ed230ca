#include "linkpolicy.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString const kMailto = QStringLiteral("mailto");
QStringList const kOpenableSchemes
    = { QStringLiteral("http"), QStringLiteral("https"), kMailto, QStringLiteral("ftp") };
// What a mail link may fill in besides the address: its other fields (attach,
// cc, bcc, headers of the client's own) would let a peer add a local file to
// the mail or send it elsewhere.
QStringList const kMailtoFields = { QStringLiteral("subject"), QStringLiteral("body") };

bool isOpenableScheme(QString const& a_scheme, QUrl const& a_url)
{
    QString const scheme = a_scheme.toLower();
    if (!kOpenableSchemes.contains(scheme))
        return false;
    if (scheme != kMailto)
        return true;
    for (auto const& field : QUrlQuery(a_url).queryItems(QUrl::FullyDecoded))
        if (!kMailtoFields.contains(field.first.toLower()))
            return false;
    return true;
}

} // namespace

bool isOpenableLink(QUrl const& a_url)
{
    return a_url.isValid() && !a_url.isRelative() && isOpenableScheme(a_url.scheme(), a_url);
}

bool isOpenableAddress(QString const& a_address)
{
    int const colon = a_address.indexOf(QLatin1Char(':'));
    return colon > 0 && isOpenableScheme(a_address.left(colon), QUrl(a_address));
}
