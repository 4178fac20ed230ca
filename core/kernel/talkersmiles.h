#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/textconvertor/smile_table.h>

class ITalker;
class IZylCore;

namespace NKernel {

// The smile table the smiles plug-in gives one talker, held while its
// convertor is in use. A missing plug-in or table only costs the smiles,
// with one warning: the text still goes and arrives.
class CTalkerSmiles
{
public:
    CTalkerSmiles(Ptr<IZylCore> const& a_core, Ptr<ITalker> const& a_talker);

    // Null when there is no table.
    Ptr<ISmileTable const> table() const;
    textconvertor::CSmileConvertor const* convertor() const;

private:
    Ptr<ISmileTable const> m_table;
};

} // namespace NKernel
