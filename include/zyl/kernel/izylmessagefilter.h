#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

class IMessage;

// A filter of the messages that enter the pool; the pool holds it weakly.
class IZylMessageFilter : public virtual ISmartObject
{
public:
    ~IZylMessageFilter() override = default;

    // True takes the message out of the flow.
    virtual bool reject(Ptr<IMessage> const& a_message) = 0;
    // Its rank among the incoming filters; the lowest runs first.
    virtual int priority() const = 0;
};
