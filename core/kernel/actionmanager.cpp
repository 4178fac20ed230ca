#include "actionmanager.h"

#include "notbuilt.h"

namespace NKernel {

CActionManager::CActionManager() = default;

CActionManager::~CActionManager() = default;

Action CActionManager::createAction(ErrorMaker const&)
{
    ZYL_NOT_BUILT();
}

void CActionManager::success(quint64)
{
    ZYL_NOT_BUILT();
}

void CActionManager::failed(quint64, NZylNetwork::NErrors::ProtocolErrors, QString const&)
{
    ZYL_NOT_BUILT();
}

void CActionManager::cooperationFailed(quint64)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
