#include "initialize.h"

namespace NKernel {

CInitialize::CInitialize()
    : m_inited(false)
    , m_initDepth(0)
{
}

CInitialize::~CInitialize() = default;

bool CInitialize::isInited() const
{
    return m_inited;
}

} // namespace NKernel
