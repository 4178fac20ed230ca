/*
 * Binds a TCP socket to loopback without listening and closes it on destruction; port() stays 0 if
 * any step fails.
 */
#include "network/fakes/refusingport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

RefusingPort::RefusingPort()
    : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, so bind() picks a free one and getsockname() reads it
    // back.
    socklen_t length = sizeof(where);
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&where), length) == 0
        && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&where), &length) == 0)
        m_port = ntohs(where.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
