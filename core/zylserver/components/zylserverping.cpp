#include "zylserverping.h"

#include "pendingrequests.h"
#include "pingerrors.h"
#include "variantparser.h"
#include "zylserverconnection.h"
#include "zylserverstream.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/guarded_pointer.h>
#include <weftline/sequence/logic_error.h>

#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>

#include <stdexcept>

namespace NZylServer {

namespace NTest::NPing {

QString const method = QStringLiteral("zyl.test.ping");

QVariant param(int a_counter)
{
    return QVariantMap { { QStringLiteral("ping"), a_counter } };
}

int parse(QVariant const& a_answer)
{
    return NParser::member<int, true>(QStringLiteral("ping_result"), 0).from(a_answer);
}

} // namespace NTest::NPing

namespace {

wchar_t const kSubobjectTag[] = L"subobject";
// Kept well below the int range, so that counting on never overflows.
int const kCounterRange = 1 << 30;

} // namespace

CPinger::CPinger(CZylServerConnection* a_connection)
    : QObject(a_connection)
    , CopyLogger(a_connection)
    , m_owner(a_connection)
    , m_pingTimer(new QTimer(this))
    , m_counterSource([] { return int(QRandomGenerator::global()->bounded(kCounterRange)); })
{
    tags()->set_tag(kSubobjectTag, L"pinger");
    LOG_DEBUG << L"[CONSTUCTOR] ";
    m_pingTimer->setInterval(timeSeam::scaled(kInterval));
    // Queued delivery means that a timeout is handled from the event loop, possibly after end()
    // has stopped the timer; pingTimerShot tests for that.
    ZYL_ASSERT(connect(m_pingTimer, &QTimer::timeout, this, &CPinger::pingTimerShot, Qt::QueuedConnection));
}

void CPinger::begin()
{
    LOG_INFO << L"begin ping/pong zyl server";
    m_counter = m_counterSource();
    m_waiting = 0;
    m_silentIntervals = 0;
    m_receivedAtLastShot = 0;
    m_passedOnAtLastShot = 0;
    m_writingAtLastShot = false;
    m_pingTimer->setInterval(timeSeam::scaled(kInterval));
    m_pingTimer->start();
}

void CPinger::end()
{
    m_pingTimer->stop();
}

void CPinger::pingTimerShot()
{
    if (!m_owner)
        return;
    Ptr<CZylServerStream> const stream = m_owner->stream();
    if (!stream || !stream->isStreaming() || stream->isClosing())
        return;
    if (!m_pingTimer->isActive())
        return;
    noteProgress(stream->bytesReceived(), stream->bytesPassedOn(), stream->isWriting());
    int const counter = ++m_counter;
    sequence::deferred_result<int> answer;
    try {
        answer = ping(counter);
    } catch (sequence::exception const& a_error) {
        // A service that leaves its pings unanswered is given up on, as one
        // that answers them wrongly.
        if (!dynamic_cast<PingTimoutError const*>(a_error.get()))
            throw;
        m_owner->toClose(notification::CError());
        return;
    }
    QPointer<CPinger> const self(this);
    sequence::node<void, int>(answer)
        .try_([self, counter](int a_pong) { sequence::guarded(self)->pingResponce(counter, a_pong); })
        .catch_([self](sequence::exception const& a_error) { sequence::guarded(self)->pingResponceFailed(a_error); });
}

sequence::deferred_result<int> CPinger::ping(int a_counter)
{
    LOG_INFO << L"Try send ping " << a_counter;
    if (!m_owner)
        throw_exception(new std::logic_error("connection delete before pinger"));
    // Both counts have to pass the limit: whenever new bytes have arrived the silence count
    // returns to 0, so a connection busy with a long transfer is not given up for late pongs.
    if (m_waiting > kMaxWaiting && m_silentIntervals > kMaxWaiting) {
        LOG_ERROR << L"Сервер не отвечает. В очереди ожидания находиться более " << kMaxWaiting + 1
                  << L"поптыток получить ответ от сервера";
        throw_exception(new PingTimoutError);
    }
    ++m_waiting;
    return m_owner->ping(a_counter);
}

// Our own small pings pass on to a service that reads but never answers:
// what was passed on counts only while a longer request was going out.
void CPinger::noteProgress(quint64 a_received, quint64 a_passedOn, bool a_writing)
{
    bool const heard = a_received != m_receivedAtLastShot
        || ((a_writing || m_writingAtLastShot) && a_passedOn != m_passedOnAtLastShot);
    m_silentIntervals = heard ? 0 : m_silentIntervals + 1;
    m_receivedAtLastShot = a_received;
    m_passedOnAtLastShot = a_passedOn;
    m_writingAtLastShot = a_writing;
}

void CPinger::pingResponce(int a_ping, int a_pong)
{
    LOG_INFO << L"ping responce: ping " << a_ping << L", pong " << a_pong;
    // The service answers with the ping plus one, so 101 expects 102; on a mismatch the exception
    // skips the decrement below.
    if (a_pong != a_ping + 1)
        throw_exception(new InvalidePingError(a_ping, a_pong));
    --m_waiting;
}

void CPinger::pingResponceFailed(sequence::exception const& a_error)
{
    // A ping in flight when the stream ends, the user's quit included, ends
    // with it; so does one whose call, a turn after the shot, found the
    // stream closed or gone. The stream reports its own end.
    if (droppedByStreamEnd(a_error) || noStreamForCall(a_error)) {
        LOG_INFO << L"ping dropped with the stream's end";
        return;
    }
    if (m_pingTimer->isActive() && m_owner)
        m_owner->toClose(notification::CError());
    LOG_ERROR << L"ping error: " << sequence::info(a_error).toStdWString();
}

} // namespace NZylServer
