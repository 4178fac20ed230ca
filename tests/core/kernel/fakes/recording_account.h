#pragma once

#include "support/fakes/null_protocol.h"
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <QStringList>

#include <functional>

// The account side of a connection that writes down the callbacks that end
// operations or change the connection, in order: "state 2", "status 7"
// (onStatusChanged with cookie 7), "success 7", "error 7 16", "message 7",
// "search 7", "request 1".
class CRecordingAccount : public CNullAccountInternal
{
public:
    void onStateChanged() override { events << QStringLiteral("state %1").arg(connection->state()); }
    void onStatusChanged(quint64 a_cookie) override { events << QStringLiteral("status %1").arg(a_cookie); }
    void onSuccess(quint64 a_cookie) override { events << QStringLiteral("success %1").arg(a_cookie); }
    void onError(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code) override
    {
        events << QStringLiteral("error %1 %2").arg(a_cookie).arg(a_code);
    }
    void onMessageSended(quint64 a_cookie) override { events << QStringLiteral("message %1").arg(a_cookie); }
    void onSearchEnded(quint64 a_cookie, int) override { events << QStringLiteral("search %1").arg(a_cookie); }
    void onRequest(IConnectionRequest* a_request) override
    {
        events << QStringLiteral("request %1").arg(a_request->type());
        if (onRequestHook)
            onRequestHook(a_request);
    }

    // Set by the test once the connection is made.
    IConnection* connection = nullptr;
    QStringList events;
    std::function<void(IConnectionRequest*)> onRequestHook;
};
