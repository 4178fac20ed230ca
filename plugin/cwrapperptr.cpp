/*
 * Holds a core with the application and GUI core obtained through it, until releaseCores() or
 * destruction.
 */
#include <weftline/plugin/cwrapperptr.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>

namespace {

Ptr<IZylApplication> applicationOf(Ptr<IZylCore> const& a_core)
{
    ZYL_ASSERT(a_core);
    return a_core->application();
}

} // namespace

// m_application must be declared before m_guiCore, which is initialised from it; without an
// application the GUI core stays null.
CWrapperPtr::CWrapperPtr(Ptr<IZylCore> const& a_core)
    : m_application(applicationOf(a_core))
    , m_core(a_core)
    , m_guiCore(m_application ? m_application->guiCore() : Ptr<IGuiCore>())
{
}

CWrapperPtr::~CWrapperPtr() = default;

void CWrapperPtr::releaseCores()
{
    // Dependents go first: GUI core, core, then application.
    m_guiCore = nullptr;
    m_core = nullptr;
    m_application = nullptr;
}
