#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/imutableperson.h>
#include <zyl/kernel/italker.h>

// A person made of talkers: a Zyl contact over its protocol contacts, or
// the Zyl account over its protocol accounts.
class IZylTalker : public virtual IMutablePerson
{
public:
    virtual Ptr<IIterator<ITalker>> talkersIterator() = 0;
    virtual Ptr<IConstIterator<ITalker>> talkersIterator() const = 0;
    // The talker that messages for the person go to; null when none. The
    // flag is kept for the plug-ins built against it and changes nothing.
    virtual Ptr<ITalker const> defaultChild(bool a_flag) const = 0;
    virtual Ptr<ITalker> defaultChild(bool a_flag) = 0;
};
