#pragma once

#include "requests/oscarquery.h"

#include <QString>

namespace NZylNetwork::NOscar {

// Asks a contact for authorisation (13/18) and completes once it is written.
class CAuthorizeQuery : public COscarQuery
{
    Q_OBJECT
public:
    using COscarQuery::COscarQuery;

    void setParams(QString const& a_contact, QString const& a_text);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    QString m_contactUin;
    QString m_requestText;
};

// Answers a contact's request: a grant goes as 13/14 and then 13/1A with the
// flag 1, a denial as 13/1A with the flag 0; completes once written.
class CPleaseAuthorizeQuery : public COscarQuery
{
    Q_OBJECT
public:
    using COscarQuery::COscarQuery;

    void setParams(QString const& a_contact, QString const& a_reason, bool a_grant);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    QString m_contactUin;
    QString m_reasonText;
    bool m_grant = false;
};

} // namespace NZylNetwork::NOscar
