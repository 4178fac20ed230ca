#include "core/zylserver/fakes/stream_world.h"
#include "support/event_wait.h"

#include <weftline/defer/defer_callbacks.h>

#include <QTest>

#include <stdexcept>

using namespace NZylServer;

// The callbacks share ownership of the outcome, so it stays valid even if the caller drops its
// copy before the deferred ends.
std::shared_ptr<DeferOutcome> watch(Ptr<defer::defer_base> const& a_defer)
{
    auto outcome = std::make_shared<DeferOutcome>();
    a_defer->addCallback(defer::callback::_callback<void>([outcome] { outcome->succeeded = true; }));
    a_defer->addErrback(defer::callback::_callback<notification::CError>([outcome](notification::CError a_error) {
        outcome->failed = true;
        outcome->error.emplace(a_error);
    }));
    return outcome;
}

QString RequestOutcome::what() const
{
    return error.get() ? QString::fromUtf8(error.get()->what()) : QString();
}

// Until one of the callbacks runs, value is unset and error is empty, and ended() is false.
std::shared_ptr<RequestOutcome> watch(sequence::deferred_result<QVariant> const& a_result)
{
    auto outcome = std::make_shared<RequestOutcome>();
    a_result.add_callback([outcome](QVariant a_value) { outcome->value = a_value; });
    a_result.add_exception_callback([outcome](sequence::exception a_error) { outcome->error = a_error; });
    return outcome;
}

CStreamWorld::CStreamWorld(NSandbox::CZylService::Transport a_transport)
    : service(a_transport)
{
    NSandbox::CServiceCertificates const& certificates = NSandbox::CServiceCertificates::shared();
    service.setCertificate(certificates.serverCertificate(), certificates.serverKey());
    service.start();
}

CStreamWorld::~CStreamWorld()
{
    // Every stream ends closed, so that none of its deferreds stays pending.
    if (stream) {
        // Closing completes through events, so the stream is kept until it reports itself closed.
        stream->close(0);
        waitFor([this] { return stream->isClose(); });
    }
    stream = nullptr;
    // Lets events still pending run while the service and the other members exist.
    QTest::qWait(0);
}

Endpoint CStreamWorld::endpoint() const
{
    Endpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = service.port();
    endpoint.caFile = NSandbox::CServiceCertificates::shared().caFile();
    return endpoint;
}

Ptr<CZylServerStream> CStreamWorld::makeStream(Endpoint const& a_endpoint)
{
    // Replaces any earlier owner and stream, while signalNames keeps growing across streams.
    owner = _new_ptr(new CStreamOwner(a_endpoint));
    stream = _new_ptr(new CZylServerStream(owner));
    // The signals are connected through the raw pointer, so the connections hold no reference to
    // the stream.
    CZylServerStream* const raw = stream.get();
    QObject::connect(raw, &CZylServerStream::beginStream, [this] { signalNames << "beginStream"; });
    QObject::connect(raw, &CZylServerStream::beginStreamError, [this] { signalNames << "beginStreamError"; });
    QObject::connect(raw, &CZylServerStream::beginStreamCancel, [this] { signalNames << "beginStreamCancel"; });
    QObject::connect(raw, &CZylServerStream::openStream, [this] { signalNames << "openStream"; });
    QObject::connect(raw, &CZylServerStream::closeStream, [this] { signalNames << "closeStream"; });
    QObject::connect(raw, &CZylServerStream::streamError, [this] { signalNames << "streamError"; });
    return stream;
}

bool CStreamWorld::open()
{
    if (!stream)
        makeStream();
    opened = watch(stream->connectToServer());
    // False both when the connection failed and when the wait ran out; opened->failed tells them
    // apart.
    return waitFor([this] { return opened->ended(); }) && opened->succeeded;
}

bool CStreamWorld::waitFor(std::function<bool()> const& a_condition)
{
    // A ceiling, not a wait: it ends once the condition holds. A loaded
    // machine runs the sanitised build slowly, and a stanza past the
    // parser's limit alone is 4 MB read a character at a time.
    return eventWait::until(a_condition);
}
