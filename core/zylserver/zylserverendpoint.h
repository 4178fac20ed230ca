#pragma once

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>

namespace NZylServer {

// Where the service is and how it is reached, as the settings of the group
// "zyl server" describe it.
struct Endpoint
{
    enum class Transport
    {
        Tls,
        Plain
    };

    QString host;
    quint16 port = 0;
    Transport transport = Transport::Tls;
    // The service's CA certificate (PEM); empty or unreadable leaves the
    // system's authorities alone to verify the service.
    QString caFile;
    // How long each step of an attempt (the connection with its TLS
    // handshake, then the exchange of stream headers) waits for the
    // service. Not run faster with the program's other intervals: a test
    // that does so still leaves a loaded machine the whole of it.
    std::chrono::milliseconds attemptLimit { 30000 };

    bool operator==(Endpoint const& a_other) const;
};

constexpr quint16 kTlsPort = 8001;
constexpr quint16 kPlainPort = 8080;

// The program-wide value of a key of the group "zyl server".
using EndpointSetting = std::function<QVariant(QString const& a_key)>;

// A port of 0 (or one no socket can use) is the transport's own; any
// transport but "plain" is TLS, so a mistyped value never drops
// encryption; an empty CA file is the file named after the host in the
// certificates folder (the path resolver's, ending with a separator).
Endpoint resolveEndpoint(EndpointSetting const& a_setting, QString const& a_certificatesPath);

} // namespace NZylServer
