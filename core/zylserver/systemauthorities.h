#pragma once

#include <QList>
#include <QSslCertificate>

namespace NZylServer {

// The system's certificate authorities, read once per process on a thread
// of their own: parsing the whole store takes a quarter of a second, which
// the GUI thread would stall for at the first connection.
void prefetchSystemAuthorities();

// Waits for the read that prefetchSystemAuthorities started, or reads them
// now when it did not.
QList<QSslCertificate> const& systemAuthorities();

} // namespace NZylServer
