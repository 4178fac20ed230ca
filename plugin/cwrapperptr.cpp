#include "include/weftline/plugin/cwrapperptr.h"
#include "include/zyl/iguicore.h"
#include "include/zyl/izylapplication.h"
#include "include/zyl/izylcore.h"

namespace {

Ptr<IZylApplication> applicationOf(Ptr<IZylCore> const& a_core)
{
    ZYL_ASSERT(a_core);
    return a_core->application();
}

} // namespace

CWrapperPtr::CWrapperPtr(Ptr<IZylCore> const& a_core)
    : m_application(applicationOf(a_core))
    , m_core(a_core)
    , m_guiCore(m_application ? m_application->guiCore() : Ptr<IGuiCore>())
{}

CWrapperPtr::~CWrapperPtr() = default;
