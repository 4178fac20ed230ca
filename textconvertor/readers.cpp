#include "plain_parser.h"
#include <zyl/textconvertor/readers.h>

namespace textconvertor {

QString plainToInternal(QString const& a_plain, CSmileConvertor const* a_smiles)
{
    return convert<text::Internal, text::Plain>(text::Plain { a_plain }, a_smiles).value;
}

} // namespace textconvertor
