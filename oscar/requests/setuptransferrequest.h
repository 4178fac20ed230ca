#pragma once

#include "requests/oscarquery.h"

#include <QStringList>

namespace NZylNetwork::NOscar {

// The rendezvous of one file transfer with its peer: the proposals, the
// accept and the cancel it sends through the server, and the peer's
// rendezvous it reads. It ends with the local accept or cancel, the peer's
// accept (complete()) or the peer's cancel (failed(), error 9).
class CSetupTransferRequest : public COscarQuery
{
    Q_OBJECT
public:
    // The cookie is a fresh random one of the session.
    explicit CSetupTransferRequest(COscarConnection* a_session);

    unsigned int externalIp() const { return m_externalIp; }
    unsigned int internalIp() const { return m_internalIp; }
    unsigned short port() const { return m_port; }
    bool useArs() const { return m_useArs; }
    quint64 cookie() const { return m_cookie; }
    quint64 transferSize() const { return m_transferSize; }
    QString uin() const { return m_uin; }
    QStringList files() const { return m_files; }

    void setExternalIp(unsigned int a_address) { m_externalIp = a_address; }
    void setInternalIp(unsigned int a_address) { m_internalIp = a_address; }
    void setPort(unsigned short a_port) { m_port = a_port; }
    void setUseArs() { m_useArs = true; }
    void setTransferSize(quint64 a_size) { m_transferSize = a_size; }
    void setUin(QString const& a_uin) { m_uin = a_uin; }
    void setCookie(quint64 a_cookie) { m_cookie = a_cookie; }
    void setFiles(QStringList const& a_files);

    // A proposal of the members; only the first carries the file list.
    void request();
    void accept();
    // Tells the peer the transfer is off, and ends the query.
    void cancel();

    void onResponse(OscarPacket* a_packet) override;
    void onRequest(OscarPacket* a_packet);

public slots:
    // Both messages go out through request() and accept().
    void start() override { }

signals:
    void paramsChanged();

private:
    OscarPacket* newRendezvous(OscarPacket* a_packet, unsigned short a_type);

    unsigned int m_externalIp = 0;
    unsigned int m_internalIp = 0;
    unsigned short m_port = 0;
    bool m_useArs = false;
    QString m_uin;
    quint64 m_cookie = 0;
    unsigned short m_requestNumber = 0;
    unsigned short m_filesCount = 0;
    quint64 m_transferSize = ~quint64(0);
    QStringList m_files;
};

} // namespace NZylNetwork::NOscar
