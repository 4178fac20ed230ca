#include "systemauthorities.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include <future>

namespace NZylServer {

namespace {

std::shared_future<QList<QSslCertificate>> startRead()
{
    // Qt's TLS state is made here, before the read that ends with the
    // process: a run shorter than the read still waits for it at its exit
    // while that state lives.
    QSslSocket::supportsSsl();
    return std::async(std::launch::async, [] { return QSslConfiguration::systemCaCertificates(); }).share();
}

std::shared_future<QList<QSslCertificate>> const& authoritiesRead()
{
    static std::shared_future<QList<QSslCertificate>> const read = startRead();
    return read;
}

} // namespace

void prefetchSystemAuthorities()
{
    authoritiesRead();
}

QList<QSslCertificate> const& systemAuthorities()
{
    return authoritiesRead().get();
}

} // namespace NZylServer
