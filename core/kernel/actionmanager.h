#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/protocol/protocolproperties.h>

#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

namespace NKernel {

// One operation handed to a protocol connection: its cookie and the two
// handles the requester completes on. Copies share the handles.
struct Action
{
    sequence::deferred_result<void> result;
    quint64 cookie = 0;
    Ptr<defer::defer_base> callbackDefer;
};

// Ties each operation sent to a protocol connection to the plug-in's answer
// by a cookie. One per Zyl account, so its protocol accounts never share a
// cookie.
class CActionManager
{
public:
    // Makes the user-facing error of a failed operation; may be empty.
    using ErrorMaker = std::function<notification::CError(NZylNetwork::NErrors::ProtocolErrors, QString const&)>;

    // Test seam: the cookies of the action managers made during its life
    // follow this one, so that a cookie cut short anywhere shows.
    class CScopedFirstCookie
    {
    public:
        explicit CScopedFirstCookie(quint64 a_after);
        ~CScopedFirstCookie();
        CScopedFirstCookie(CScopedFirstCookie const&) = delete;
        CScopedFirstCookie& operator=(CScopedFirstCookie const&) = delete;

    private:
        quint64 m_previous;
    };

    CActionManager();
    CActionManager(CActionManager const&) = delete;
    CActionManager& operator=(CActionManager const&) = delete;
    // Pending operations are dropped without being completed.
    virtual ~CActionManager();

    Action createAction(ErrorMaker const& a_errorMaker);
    void success(quint64 a_cookie);
    void failed(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code, QString const& a_text);
    void cooperationFailed(quint64 a_cookie);

private:
    struct ActionNode
    {
        Action action;
        ErrorMaker errorMaker;
    };

    ActionNode* addAction(quint64 a_cookie, std::unique_ptr<ActionNode> a_node);
    // Null for cookie 0 and for a cookie that is not pending.
    std::unique_ptr<ActionNode> detachAction(quint64 a_cookie);

    quint64 m_lastCookie;
    std::unordered_map<quint64, std::unique_ptr<ActionNode>> m_actions;
};

} // namespace NKernel
