#pragma once

#include <weftline/sequence/logic_error.h>

// A plug-in's close() fails with it to be closed again in a later pass,
// after the plug-ins it must outlive.
class PluginWaitCloseOther : public BaseLogicError
{
public:
    PluginWaitCloseOther(char const* a_what, QString const& a_text)
        : BaseLogicError(a_what, a_text)
    {
    }
};
