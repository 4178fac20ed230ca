#pragma once

#include <weftline/sequence/deferred_result.h>

#include <memory>

namespace NAccountsPlugins {

class CZylAccountController;

// The Zyl service's side of one Zyl account's contact list. Until it talks
// to the service it behaves as one that never gets an answer: its start
// stays pending and the changes it is told of plan nothing.
class CZylServerController : public std::enable_shared_from_this<CZylServerController>
{
public:
    explicit CZylServerController(std::shared_ptr<CZylAccountController> const& a_controller);

    sequence::deferred_result<void> start();
    sequence::deferred_result<void> stop();
    // The Zyl account's identity or contact list changed.
    void identityChange();
    void roasterChange();

private:
    std::weak_ptr<CZylAccountController> m_controller;
};

} // namespace NAccountsPlugins
