#pragma once

#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylmessagefilter.h>

class CGuiCore;

namespace NGui {

// Takes the requests (authorisation, files, new mail) out of the incoming
// messages and hands them to the GUI core. The GUI core owns the filter,
// so the filter reaches it only through a weak link.
class CRequestFilter : public CSmartObjectEx<ISmartObject>, public virtual IZylMessageFilter
{
public:
    explicit CRequestFilter(Ptr<CGuiCore> const& a_guiCore);
    ~CRequestFilter() override;

    // True for a request, once the GUI core has it; false while the GUI
    // core is gone.
    bool reject(Ptr<IMessage> const& a_message) override;
    int priority() const override;

private:
    weak_link<CGuiCore> m_guiCore;
};

} // namespace NGui
