/*
 * Chooses and decodes a smile's code; the convertor is checked first, so without one even typed
 * text gives way to "*name*".
 */
#include "smile_code.h"

#include "unescape.h"
#include <zyl/textconvertor/smile_convertor.h>

namespace textconvertor {

QString smileCode(CSmileConvertor const* a_smiles, Type const& a_type)
{
    if (!a_smiles)
        return unknownSmileCode(a_type.name);
    if (!a_type.text.isEmpty())
        return unescaped(a_type.text);
    return a_smiles->mainSmile(a_type);
}

} // namespace textconvertor
