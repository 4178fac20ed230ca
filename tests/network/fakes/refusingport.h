#pragma once

#include <QtGlobal>

// A loopback port that refuses every connect for as long as the object
// lives: a socket bound to it without listening holds it, so that no other
// program on the machine takes it meanwhile, as a port closed again may be.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(RefusingPort const&) = delete;
    RefusingPort& operator=(RefusingPort const&) = delete;

    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
