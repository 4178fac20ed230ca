#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The cookies a web server has set, by name in the order first set: what the
// HTTP client sends back with its form posts.
class CHttpCookies
{
public:
    // One or more "Set-Cookie" values, one a line (as Qt joins repeated
    // headers). Only the text before the first ";" counts; it is split at
    // the first "=", so a value may hold "=" itself. A name set again keeps
    // its place and takes the new value; a line without a name is dropped.
    void take(QByteArray const& a_setCookieLines);

    // "name=value;" for each, joined without blanks; empty when none.
    QString header() const;
    bool isEmpty() const;

private:
    QList<QPair<QString, QString>> m_cookies;
};
