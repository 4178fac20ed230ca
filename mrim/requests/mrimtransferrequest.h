#pragma once

#include "requests/mrimdefaulthandler.h"

#include <QStringList>

namespace NZylNetwork::NMailRu {

// Sends a file offer (0x1026) through the MRIM server. It waits for no
// answer of its own: acknowledgements come to the connection's transfers.
class CMrimTransferRequest : public CMrimDefaultHandler
{
    Q_OBJECT
public:
    explicit CMrimTransferRequest(CMailRuConnection* a_session);

    void setUin(QString const& a_uin);
    void setCookie(quint32 a_cookie);
    void setTransferSize(quint32 a_size);
    void setFiles(QStringList const& a_files);
    void setHosts(QStringList const& a_hosts);

    void start() override;

private:
    QString m_uin;
    quint32 m_cookie = 0;
    quint32 m_transferSize = 0;
    QStringList m_files;
    QStringList m_hosts;
};

// Sends one acknowledgement (0x1027) of an offer and completes; 9 without
// a server connection.
class CAcceptFilesRequest : public CMrimQuery
{
    Q_OBJECT
public:
    explicit CAcceptFilesRequest(CMailRuConnection* a_session);

    void setUin(QString const& a_uin);
    void setAcceptCode(quint32 a_code);
    void setCookie(quint32 a_cookie);

    void start() override;

private:
    QString m_uin;
    quint32 m_acceptCode = 0;
    quint32 m_cookie = 0;
};

} // namespace NZylNetwork::NMailRu
