#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/protocol/protocolproperties.h>

#include <QString>
#include <QtGlobal>

#include <functional>

namespace NKernel {

// One pending protocol operation: its cookie and its two completion handles.
struct Action
{
    sequence::deferred_result<void> result;
    quint64 cookie = 0;
    Ptr<defer::defer_base> callbackDefer;
};

// Hands out the cookies of a Zyl account's protocol operations and completes
// each operation when its answer comes back.
class CActionManager
{
public:
    // Builds the user's error from a protocol's failure; may be empty.
    using ErrorMaker = std::function<notification::CError(NZylNetwork::NErrors::ProtocolErrors, QString const&)>;

    CActionManager();
    CActionManager(CActionManager const&) = delete;
    CActionManager& operator=(CActionManager const&) = delete;
    virtual ~CActionManager();

    Action createAction(ErrorMaker const& a_errorMaker);
    void success(quint64 a_cookie);
    void failed(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code, QString const& a_text);
    void cooperationFailed(quint64 a_cookie);
};

} // namespace NKernel
