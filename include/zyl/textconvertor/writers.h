#pragma once

#include <QString>

namespace textconvertor {

class CSmileConvertor;

// The internal format written out as the protocols receive it; a null
// convertor writes no smile.
QString internalToPlain(QString const& a_internal, CSmileConvertor const* a_smiles);
QString internalToRtf(QString const& a_internal, CSmileConvertor const* a_smiles);
QString internalToHtml(QString const& a_internal, CSmileConvertor const* a_smiles);

} // namespace textconvertor
