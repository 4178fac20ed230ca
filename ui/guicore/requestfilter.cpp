/*
 * Tells requests from other messages by a dynamic cast and answers true only for a request the GUI
 * core was there to take.
 */
#include "requestfilter.h"

#include <zyl/guicore/guicore.h>
#include <zyl/kernel/irequest.h>

namespace {

constexpr int kRequestFilterPriority = 1000;

} // namespace

namespace NGui {

CRequestFilter::CRequestFilter(Ptr<CGuiCore> const& a_guiCore)
    : m_guiCore(a_guiCore)
{
}

CRequestFilter::~CRequestFilter() = default;

bool CRequestFilter::reject(Ptr<IMessage> const& a_message)
{
    Ptr<IRequest> const request = dyn_cast<IRequest>(a_message);
    if (!request)
        return false;
    // Held as a Ptr so that the core stays alive while onRequest() runs.
    Ptr<CGuiCore> const guiCore = *m_guiCore;
    if (!guiCore)
        return false;
    guiCore->onRequest(request);
    return true;
}

int CRequestFilter::priority() const
{
    return kRequestFilterPriority;
}

} // namespace NGui
