#include "linkpolicy.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace {

QStringList const kOpenableSchemes
    = { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("ftp") };

} // namespace

bool isOpenableLink(QUrl const& a_url)
{
    return a_url.isValid() && !a_url.isRelative() && kOpenableSchemes.contains(a_url.scheme().toLower());
}

bool isOpenableAddress(QString const& a_address)
{
    int const colon = a_address.indexOf(QLatin1Char(':'));
    return colon > 0 && kOpenableSchemes.contains(a_address.left(colon).toLower());
}
