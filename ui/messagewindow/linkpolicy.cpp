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

// The address alone, with the first subject and body the link gives.
QUrl mailLink(QUrl const& a_url)
{
    if (a_url.path().isEmpty())
        return QUrl();
    QUrlQuery kept;
    QUrlQuery const given(a_url);
    for (QString const& field : kMailtoFields) {
        for (auto const& item : given.queryItems(QUrl::FullyDecoded)) {
            if (item.first.compare(field, Qt::CaseInsensitive) == 0) {
                kept.addQueryItem(field, item.second);
                break;
            }
        }
    }
    QUrl link;
    link.setScheme(kMailto);
    link.setPath(a_url.path());
    if (!kept.isEmpty())
        link.setQuery(kept);
    return link;
}

} // namespace

QUrl openableLink(QUrl const& a_url)
{
    if (!a_url.isValid() || a_url.isRelative())
        return QUrl();
    QString const scheme = a_url.scheme().toLower();
    if (!kOpenableSchemes.contains(scheme))
        return QUrl();
    return scheme == kMailto ? mailLink(a_url) : a_url;
}

bool isOpenableAddress(QString const& a_address)
{
    return !openableLink(QUrl(a_address)).isEmpty();
}
