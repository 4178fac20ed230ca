/*
 * Pairs operations with their later answers by number. createAction() stores a node under a fresh
 * cookie and returns a copy that shares its handles; an answer detaches the node and completes
 * callbackDefer first, then the deferred result. Because detaching comes before completing, an
 * operation ends once, and a late or repeated answer finds nothing and is ignored.
 */
#include "actionmanager.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/kernelerrors.h>

namespace NKernel {

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

// The error the operation's deferred result fails with, by code.
std::exception const* makeOperationError(ProtocolErrors a_code)
{
    switch (a_code) {
    case NZylNetwork::NErrors::NoImplement:
        return new kernel::commandNotImplemented(a_code);
    case NZylNetwork::NErrors::OperationRejected:
        return new kernel::operationRejected(a_code);
    case NZylNetwork::NErrors::NotFound:
        return new kernel::objectNotFound(a_code);
    default:
        return new kernel::operationError(a_code);
    }
}

// Where new action managers start counting; 0 but under a test.
quint64 s_actionCookiesAfter = 0;

} // namespace

CActionManager::CScopedFirstCookie::CScopedFirstCookie(quint64 a_after)
    : m_previous(s_actionCookiesAfter)
{
    // Read only when a manager is constructed, so managers made earlier keep their own count.
    // Nested scopes must end in reverse order, since each restores the value it found.
    s_actionCookiesAfter = a_after;
}

CActionManager::CScopedFirstCookie::~CScopedFirstCookie()
{
    s_actionCookiesAfter = m_previous;
}

CActionManager::CActionManager()
    : m_lastCookie(s_actionCookiesAfter)
{
}

CActionManager::~CActionManager() = default;

Action CActionManager::createAction(ErrorMaker const& a_errorMaker)
{
    auto node = std::make_unique<ActionNode>();
    node->action.callbackDefer = _new_ptr(new defer::defer_base);
    // Counts up before use: starting from 0, the first cookie is 1, which leaves 0 free to mean no
    // operation.
    node->action.cookie = ++m_lastCookie;
    node->errorMaker = a_errorMaker;
    LOG_TRACE << L"Создали действие с кукой " << node->action.cookie;
    // Read into a local first, because within one call the move into the parameter could happen
    // before node is read.
    quint64 const cookie = node->action.cookie;
    return addAction(cookie, std::move(node))->action;
}

void CActionManager::success(quint64 a_cookie)
{
    if (a_cookie == 0)
        return;
    LOG_TRACE << L"action success cookie = " << a_cookie;
    std::unique_ptr<ActionNode> const node = detachAction(a_cookie);
    if (!node)
        return;
    LOG_TRACE << L"action defer to done";
    node->action.callbackDefer->done();
    node->action.result._toResult();
}

void CActionManager::failed(quint64 a_cookie, ProtocolErrors a_code, QString const& a_text)
{
    LOG_TRACE << L"failed action cookie " << a_cookie << L"with error "
              << kernel::protocolErrorName(a_code).toStdWString() << L" (" << a_text.toStdWString() << L")";
    std::unique_ptr<ActionNode> const node = detachAction(a_cookie);
    if (!node)
        return;
    // Without a maker callbackDefer fails with no details; the deferred result gets a typed
    // exception either way.
    if (!node->errorMaker) {
        LOG_TRACE << L"action defer to error";
        node->action.callbackDefer->error();
    } else {
        LOG_TRACE << L"build action error";
        notification::CError const error = node->errorMaker(a_code, a_text);
        LOG_TRACE << L"action defer to error with error";
        node->action.callbackDefer->error(error);
    }
    node->action.result._toException(sequence::exception(makeOperationError(a_code)));
}

// Does not use the node's errorMaker, as there is no protocol code to give it.
void CActionManager::cooperationFailed(quint64 a_cookie)
{
    LOG_ERROR << L"cooperation action failed cookie =" << a_cookie;
    std::unique_ptr<ActionNode> const node = detachAction(a_cookie);
    if (!node)
        return;
    node->action.callbackDefer->error();
    node->action.result._toException(sequence::exception(new kernel::connectionCooperationError));
}

// The returned pointer stays valid until the node is detached and released: the map holds it by
// unique_ptr, so rehashing does not move it.
CActionManager::ActionNode* CActionManager::addAction(quint64 a_cookie, std::unique_ptr<ActionNode> a_node)
{
    ActionNode* const node = a_node.get();
    m_actions[a_cookie] = std::move(a_node);
    return node;
}

// Ownership passes to the caller, whose local keeps the node alive while callbacks run. The entry
// is already gone, so a callback may create or answer other operations.
std::unique_ptr<CActionManager::ActionNode> CActionManager::detachAction(quint64 a_cookie)
{
    auto const found = m_actions.find(a_cookie);
    if (a_cookie == 0 || found == m_actions.end())
        return nullptr;
    std::unique_ptr<ActionNode> node = std::move(found->second);
    m_actions.erase(found);
    return node;
}

} // namespace NKernel
