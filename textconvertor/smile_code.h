#pragma once

#include <zyl/textconvertor/smile_type.h>

#include <QString>

namespace textconvertor {

class CSmileConvertor;

// The plain code that stands for a smile, decoded: the typed text of the
// element (stored escaped), else the smile's main code; "*name*" without a
// convertor.
QString smileCode(CSmileConvertor const* a_smiles, Type const& a_type);

} // namespace textconvertor
