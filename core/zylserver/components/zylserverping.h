#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/sequence/exception.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>

class QTimer;

namespace NZylServer {

class CZylServerConnection;

namespace NTest::NPing {
extern QString const method;
// {"ping": n}
QVariant param(int a_counter);
// The required integer "ping_result".
int parse(QVariant const& a_answer);
} // namespace NTest::NPing

// Checks that the service answers: every 10 s while the connection's stream
// is streaming it sends "zyl.test.ping" with a rising counter and expects
// the counter plus one back. A wrong answer, a failed ping, or four pings
// left unanswered while the service sent nothing for as many intervals
// make the connection close its stream and reconnect: the answers of a
// service still sending a large answer come after it.
class CPinger : public QObject, public CopyLogger
{
    Q_OBJECT
    Q_INTERFACES(CopyLogger)
public:
    static constexpr std::chrono::milliseconds kInterval { 10000 };
    static constexpr int kMaxWaiting = 3;

    explicit CPinger(CZylServerConnection* a_connection);

    // Starts the timer with a new random counter and nothing waiting.
    void begin();
    void end();
    void clear() { end(); }

    sequence::deferred_result<int> ping(int a_counter);
    // Before each ping: what the stream has received and passed on so far,
    // and whether something of ours is still to go out.
    void noteProgress(quint64 a_received, quint64 a_passedOn, bool a_writing);

    // Where begin() takes its start counter; QRandomGenerator by default.
    void setCounterSource(std::function<int()> a_source) { m_counterSource = std::move(a_source); }

private slots:
    void pingTimerShot();

private:
    void pingResponce(int a_ping, int a_pong);
    void pingResponceFailed(sequence::exception const& a_error);

    QPointer<CZylServerConnection> m_owner;
    QTimer* m_pingTimer;
    int m_counter = -1;
    int m_waiting = -1;
    // The intervals in a row in which the service sent nothing nor took
    // a request still going out, and the stream's counts at the last shot.
    int m_silentIntervals = 0;
    quint64 m_receivedAtLastShot = 0;
    quint64 m_passedOnAtLastShot = 0;
    bool m_writingAtLastShot = false;
    std::function<int()> m_counterSource;
};

} // namespace NZylServer
