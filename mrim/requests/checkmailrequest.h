#pragma once

#include "parsers/mailruparser.h"

#include <zyl/network/baserequest.h>

#include <QUrl>

namespace NZylNetwork {

// The protocol-neutral request that tells the user of unread mail (type 5).
class CCheckMailRequest : public CBaseRequest
{
    Q_OBJECT
public:
    explicit CCheckMailRequest(CBaseConnection* a_connection);
};

namespace NMailRu {

class CMailRuConnection;

// The MRIM mail request: it first asks for a web-mail key, then is offered
// to the account with "from" (the own uin) and "mailCount", with or
// without a link. Accepting opens the link in the desktop's browser;
// accepting, rejecting and ignoring release it.
class CMailRuCheckMailRequest : public CCheckMailRequest
{
    Q_OBJECT
public:
    // The unread count is a_packet's value 12.
    CMailRuCheckMailRequest(CMailRuConnection* a_connection, XPacket<CMailRuParser>* a_packet);

    // Starts the key request.
    void process();
    CMailRuConnection* session() const;
    // The web-mail login with the own uin and the key as query items.
    static QUrl webMailLink(QString const& a_base, QString const& a_uin, QString const& a_key);

private slots:
    void onLinkReady();
    void onLinkFailed();
    void onAccepted();

private:
    void offer();

    quint32 m_mailCount;
    QString m_link;
};

} // namespace NMailRu

} // namespace NZylNetwork
