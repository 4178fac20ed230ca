/*
 * Turns "Set-Cookie" lines into a list of names and values and joins it back into one request
 * header. Attributes are cut off, so no expiry, domain or path is observed.
 */
#include "httpcookies.h"

void CHttpCookies::take(QByteArray const& a_setCookieLines)
{
    for (QByteArray const& line : a_setCookieLines.split('\n')) {
        int const attributes = line.indexOf(';');
        QByteArray const pair = (attributes < 0 ? line : line.left(attributes)).trimmed();
        int const equals = pair.indexOf('=');
        QString const name = QString::fromLatin1(equals < 0 ? pair : pair.left(equals)).trimmed();
        if (name.isEmpty())
            continue;
        // A pair without "=" is kept as a name with an empty value: "token" is sent back as
        // "token=;".
        QString const value = equals < 0 ? QString() : QString::fromLatin1(pair.mid(equals + 1));
        auto known = m_cookies.begin();
        while (known != m_cookies.end() && known->first != name)
            ++known;
        if (known != m_cookies.end())
            known->second = value;
        else
            m_cookies.append({ name, value });
    }
}

QString CHttpCookies::header() const
{
    QString text;
    for (auto const& cookie : m_cookies)
        text += cookie.first + QLatin1Char('=') + cookie.second + QLatin1Char(';');
    return text;
}

bool CHttpCookies::isEmpty() const
{
    return m_cookies.isEmpty();
}
