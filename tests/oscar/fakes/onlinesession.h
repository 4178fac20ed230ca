#pragma once

#include "oscar/fakes/oscarsession.h"

#include "iconserver.h"

// The session test's world signed on through connect(), with the icon
// server of the same world on a loopback address of its own. 100002 is in
// the directory as Ann Lee with the e-mail address "ann@example.org"; 10005,
// in 100001's list, has a picture whose hash the account knows.
class OnlineSessionTest : public OscarSessionTest
{
protected:
    OnlineSessionTest();

    // Sets the status and waits until the account is ready.
    bool goOnline(quint64 a_cookie = 1);
    // The calls of a_name the account heard, as text.
    QStringList heardCalls(QString const& a_name) const;

    static QByteArray const kPicture;
    sandbox::oscar::IconServer m_icons;
};
