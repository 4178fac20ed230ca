/*
 * Runs an operation that ends by emitting complete or failed and then deletes itself. launch()
 * calls start(), and m_ended keeps failWith(), the reply timer and a dying parent from failing a
 * query that has ended. addNextQuery() chains queries through the same two signals.
 */
#include <zyl/network/query.h>

#include <zyl/network/check.h>
#include <zyl/network/protocolexceptions.h>
#include <zyl/network/timescale.h>

#include <QTimer>

namespace NZylNetwork {

CQuery::CQuery(QObject* a_parent)
    : QObject(a_parent)
{
    // First, so that every other receiver already sees the query ended.
    QObject::connect(this, &CQuery::complete, this, [this] { m_ended = true; });
    QObject::connect(this, &CQuery::failed, this, [this] { m_ended = true; });
    // Queued, so that direct receivers can still read the query before its deletion is scheduled.
    QObject::connect(this, &CQuery::complete, this, &CQuery::selfDestroy, Qt::QueuedConnection);
    QObject::connect(this, &CQuery::failed, this, &CQuery::selfDestroy, Qt::QueuedConnection);
    // QObject emits destroyed before it deletes its children, so the query can still report its
    // failure.
    if (a_parent)
        QObject::connect(a_parent, &QObject::destroyed, this, &CQuery::failUnlessEnded);
}

bool CQuery::addCallback(QObject* a_receiver, char const* a_member)
{
    return bool(QObject::connect(this, SIGNAL(complete()), a_receiver, a_member));
}

bool CQuery::addErrback(QObject* a_receiver, char const* a_member)
{
    return bool(QObject::connect(this, SIGNAL(failed()), a_receiver, a_member));
}

bool CQuery::addNextQuery(CQuery* a_next)
{
    bool const starts = bool(QObject::connect(this, &CQuery::complete, a_next, &CQuery::launch));
    // A failure runs down the whole chain, as each failed query fails the one after it.
    bool const fails = bool(QObject::connect(this, &CQuery::failed, a_next, &CQuery::failUnlessEnded));
    return starts && fails;
}

void CQuery::addError(NErrors::ProtocolErrors a_code)
{
    // The newest error goes first, where lastError() looks.
    m_errors.prepend(a_code);
}

QList<NErrors::ProtocolErrors> CQuery::errors() const
{
    return m_errors;
}

bool CQuery::hasErrors() const
{
    return !m_errors.isEmpty();
}

NErrors::ProtocolErrors CQuery::lastError() const
{
    return m_errors.isEmpty() ? NErrors::NoError : m_errors.first();
}

void CQuery::setActionCookie(quint64 a_cookie)
{
    m_cookie = a_cookie;
}

quint64 CQuery::actionCookie() const
{
    return m_cookie;
}

bool CQuery::hasEnded() const
{
    return m_ended;
}

void CQuery::failWith(NErrors::ProtocolErrors a_code)
{
    if (m_ended)
        return;
    // Added before the signal, so that receivers can read the cause.
    addError(a_code);
    emit failed();
}

void CQuery::failUnlessAnswered()
{
    // Each call restarts the wait: after a second call m_answerWait is 2, and the first timer,
    // holding 1, does nothing.
    quint32 const wait = ++m_answerWait;
    QTimer::singleShot(scaledInterval(kReplyTimeoutMs), this, [this, wait] {
        if (m_ended || wait != m_answerWait)
            return;
        qCDebug(networkLog) << "No answer from the server in time:" << metaObject()->className() << "fails";
        failWith(NErrors::UnknownError);
    });
}

void CQuery::launch()
{
    try {
        start();
    } catch (CProtocolException const&) {
        // Signals of an earlier query call launch(), and an exception must not pass through Qt's
        // signal delivery.
        ZYL_NETWORK_CHECK(!"a protocol exception left a query's start");
        failWith(NErrors::UnknownError);
    }
}

void CQuery::selfDestroy()
{
    deleteLater();
}

void CQuery::failUnlessEnded()
{
    // No code is added, so lastError() may still answer NoError after this failure.
    if (!m_ended)
        emit failed();
}

} // namespace NZylNetwork
