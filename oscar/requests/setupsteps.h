#pragma once

#include "requests/oscarquery.h"

#include <QList>
#include <QUuid>

namespace NZylNetwork::NOscar {

// The rate step of a new connection: asks for the rate classes and
// acknowledges classes 1 to 5 once they come, whatever they say.
class CSetupConnectionProcess : public COscarQuery
{
    Q_OBJECT
public:
    CSetupConnectionProcess(COscarConnection* a_session, OscarSocket* a_socket);

    void start() override;
    // 01/07 completes the step, 01/01 fails it.
    void onResponse(OscarPacket* a_packet) override;
};

// The information and rights requests of a main session and the list load;
// complete once the list is.
class CRightsRequest : public COscarQuery
{
    Q_OBJECT
public:
    CRightsRequest(COscarConnection* a_session, OscarSocket* a_socket);

    void start() override;
    // The replies are taken and dropped unread.
    void onResponse(OscarPacket* a_packet) override;

private slots:
    void onListLoaded();
    void onListQueryFailed();
};

// The capability SNAC 02/04; nothing answers it, so it completes once written.
class CSetCapabilitiesRequest : public COscarQuery
{
    Q_OBJECT
public:
    CSetCapabilitiesRequest(COscarConnection* a_session, OscarSocket* a_socket);

    void setCapabilities(QList<QUuid> const& a_capabilities) { m_capabilities = a_capabilities; }

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    QList<QUuid> m_capabilities;
};

// The last step of a set-up: for a main session the capabilities, the
// messaging parameters and the initial status, then client ready for
// either kind.
class CSetupSessionRequest : public COscarQuery
{
    Q_OBJECT
public:
    // The planned status and extended status are read here, once.
    CSetupSessionRequest(COscarConnection* a_session, OscarSocket* a_socket, unsigned int a_serviceMode);

    void start() override;
    void onResponse(OscarPacket* a_packet) override;

private:
    void sendCapabilities();
    void setupMessageChannel();
    void setStatus();
    void sendClientReady();

    unsigned int m_serviceMode;
    QString m_statusIcon;
    QString m_statusText;
    unsigned int m_targetStatus;
};

} // namespace NZylNetwork::NOscar
