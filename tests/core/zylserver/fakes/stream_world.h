#pragma once

#include "core/zylserver/fakes/stream_owner.h"
#include "servicecertificates.h"
#include "zylserverstream.h"
#include "zylservice.h"

#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/sequence/exception.h>

#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// How a callback deferred ended, as its callbacks saw it.
struct DeferOutcome
{
    bool succeeded = false;
    bool failed = false;
    std::optional<notification::CError> error;

    bool ended() const { return succeeded || failed; }
};

std::shared_ptr<DeferOutcome> watch(Ptr<defer::defer_base> const& a_defer);

// How a request's result ended.
struct RequestOutcome
{
    std::optional<QVariant> value;
    sequence::exception error;

    bool ended() const { return value.has_value() || !error.empty(); }
    // The error's what(), empty without one.
    QString what() const;
};

std::shared_ptr<RequestOutcome> watch(sequence::deferred_result<QVariant> const& a_result);

// A stand-in of the service on loopback and one stream to it, with the
// stream's signals recorded by name.
class CStreamWorld
{
public:
    explicit CStreamWorld(NSandbox::CZylService::Transport a_transport = NSandbox::CZylService::Transport::Tls);
    ~CStreamWorld();

    // The endpoint of the stand-in, trusting the sandbox's CA.
    NZylServer::Endpoint endpoint() const;
    Ptr<NZylServer::CZylServerStream> makeStream(NZylServer::Endpoint const& a_endpoint);
    Ptr<NZylServer::CZylServerStream> makeStream() { return makeStream(endpoint()); }
    // Connects and waits until the stream is streaming.
    bool open();
    // Waits for the condition, handling events; false after 20 s.
    static bool waitFor(std::function<bool()> const& a_condition);

    NSandbox::CZylService service;
    Ptr<CStreamOwner> owner;
    Ptr<NZylServer::CZylServerStream> stream;
    std::shared_ptr<DeferOutcome> opened;
    QStringList signalNames;
};
