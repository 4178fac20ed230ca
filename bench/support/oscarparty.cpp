/*
 * Signs a benchmark's account on to a server on the local machine and turns the event loop until a
 * condition holds or time runs out. The constructor ties account and connection to each other;
 * signOn() asks for the online status and spins until the connection's state is csConnected.
 */
#include "oscarparty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

bool benchSpinUntil(std::function<bool()> const& a_done, int a_waitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!a_done()) {
        // The condition is tested before the clock, so one that already holds gives true even with
        // a limit of 0.
        if (waited.elapsed() > a_waitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

OscarBenchParty::OscarBenchParty(QString const& a_uin, QString const& a_password, quint16 a_port,
    NZylNetwork::CBaseProtocol* a_protocol, int a_waitMs)
    : m_waitMs(a_waitMs)
{
    account.accountUin = a_uin;
    account.accountPassword = a_password;
    account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
    account.settingValues.insert(QStringLiteral("port"), a_port);
    connection = new NZylNetwork::NOscar::COscarConnection(&account, a_protocol);
    account.connection = connection;
}

OscarBenchParty::~OscarBenchParty()
{
    // The connection was given a pointer to the account, a member, which is destroyed only after
    // this body has run.
    delete connection;
}

bool OscarBenchParty::signOn()
{
    connection->setStatus(ContactStatus::Online, 1);
    return benchSpinUntil([this] { return connection->state() == NZylNetwork::csConnected; }, m_waitMs);
}
