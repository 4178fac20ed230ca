#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/plugin/iplugin.h>
#include <zyl/textconvertor/smile_table.h>

class ITalker;

// The smiles plug-in: the kernel asks it for the smile table of a talker
// when it makes and reads messages.
class ISmilesPlugin : public virtual IPlugin
{
public:
    // The table the plug-in chooses for the talker, with its convertor
    // filled; null when no table of the chosen name is loaded.
    virtual Ptr<ISmileTable const> table(Ptr<ITalker> const& a_talker) const = 0;
};
