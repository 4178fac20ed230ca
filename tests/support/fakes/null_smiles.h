#pragma once

#include <zyl/plugins/ismilesplugin.h>

// The smiles side of a plug-in with no loaded table; a fake smiles plug-in
// takes its plug-in side from its own base.
class CNullSmilesPlugin : public virtual ISmilesPlugin
{
public:
    Ptr<ISmileTable const> table(Ptr<ITalker> const&) const override { return {}; }
};
