#include "zylservercontroller.h"

namespace NAccountsPlugins {

CZylServerController::CZylServerController(std::shared_ptr<CZylAccountController> const& a_controller)
    : m_controller(a_controller)
{
}

sequence::deferred_result<void> CZylServerController::start()
{
    return sequence::deferred_result_controller<void>();
}

sequence::deferred_result<void> CZylServerController::stop()
{
    return sequence::makeResult();
}

void CZylServerController::identityChange() { }

void CZylServerController::roasterChange() { }

} // namespace NAccountsPlugins
