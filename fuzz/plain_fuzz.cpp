// The plain-text reader, whole messages and fragments, with smiles and
// links, and the UTF-8 checks on the same bytes.
#include "support/input.h"
#include "support/smiles.h"

#include "plain_parser.h"
#include <zyl/textconvertor/utf8_check.h>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray const bytes = fuzz::bytes(a_data, a_size);
    QString const text = fuzz::utf8(bytes);
    textconvertor::convert<text::Internal, text::Plain>(text::Plain { text }, &fuzz::smiles());
    textconvertor::ParsePlaintText fragment(&fuzz::smiles(), text);
    fragment.simpleParse(a_size % 2 == 0);
    isUtf8Correct(bytes);
    correctString(text, QStringLiteral("?"));
    return 0;
}
