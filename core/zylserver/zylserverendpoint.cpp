/*
 * Turns the stored settings into a complete Endpoint, filling in what is missing or unusable, and
 * compares two endpoints field by field.
 */
#include "zylserverendpoint.h"

#include <zyl/settings/settingnames.h>

namespace NZylServer {

namespace {

int const kMaxPort = 65535;

} // namespace

bool Endpoint::operator==(Endpoint const& a_other) const
{
    return host == a_other.host && port == a_other.port && transport == a_other.transport && caFile == a_other.caFile
        && attemptLimit == a_other.attemptLimit;
}

Endpoint resolveEndpoint(EndpointSetting const& a_setting, QString const& a_certificatesPath)
{
    namespace keys = ::NSettings::NZylServer;
    Endpoint endpoint;
    endpoint.host = a_setting(keys::serverHost).toString();
    endpoint.transport = a_setting(keys::serverTransport).toString() == QLatin1String("plain")
        ? Endpoint::Transport::Plain
        : Endpoint::Transport::Tls;
    bool isNumber = false;
    int const port = a_setting(keys::serverPort).toInt(&isNumber);
    // Text, 0 and 70000 all fail this test and give the transport's port, which is why the
    // transport is read first: 8001 for TLS, 8080 for plain.
    if (isNumber && port > 0 && port <= kMaxPort)
        endpoint.port = quint16(port);
    else
        endpoint.port = endpoint.transport == Endpoint::Transport::Tls ? kTlsPort : kPlainPort;

    endpoint.caFile = a_setting(keys::serverCaFile).toString();
    // The host must already be set here: folder certs/ and host zyl give certs/zyl.cert.
    if (endpoint.caFile.isEmpty())
        endpoint.caFile = a_certificatesPath + endpoint.host + QLatin1String(".cert");
    return endpoint;
}

} // namespace NZylServer
