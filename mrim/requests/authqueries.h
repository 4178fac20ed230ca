#pragma once

#include "requests/mrimquery.h"

#include <QString>

namespace NZylNetwork::NMailRu {

// Authorises a contact (0x1020) and completes at once: the server answers
// nothing. Fails with 1 for an empty uin, with 9 without a socket.
class CAuthorizeAcceptQuery : public CMrimQuery
{
    Q_OBJECT
public:
    CAuthorizeAcceptQuery(CMailRuConnection* a_session, QString const& a_uin);

    void start() override;

private:
    QString m_uin;
};

// Asks a contact for authorisation (0x1008 with flags 0x0C) and completes at
// once; fails with 9 without a socket.
class CAuthRequest : public CMrimQuery
{
    Q_OBJECT
public:
    CAuthRequest(CMailRuConnection* a_session, QString a_ownUin, QString const& a_uin, QString const& a_text);

    void start() override;

private:
    QString m_ownUin;
    QString m_uin;
    QString m_text;
};

} // namespace NZylNetwork::NMailRu
