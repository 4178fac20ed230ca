#pragma once

#include <QString>

namespace textconvertor {

class CSmileConvertor;

// Plain text read into the internal format: links, codes and line breaks
// marked, everything else escaped; a null convertor recognises no smile.
QString plainToInternal(QString const& a_plain, CSmileConvertor const* a_smiles);

} // namespace textconvertor
