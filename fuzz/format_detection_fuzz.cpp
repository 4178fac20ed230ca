// Received bytes as the connection reader hands them over: the first byte
// chooses the declared type and charset (empty type: detected), the rest is
// the message.
#include "support/input.h"

#include "convert_to_internal.h"

#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    static char const* const kTypes[] = { "", "text/plain", "text/html", "text/rtf", "text/x-other" };
    static char const* const kCharsets[] = { "UTF-8", "CP1251", "UTF-16LE", "KOI8-R", "no-such-charset" };
    if (a_size == 0)
        return 0;
    std::uint8_t const choice = a_data[0];
    textconvertor::ConvertToInternal const converter(QString::fromLatin1(kTypes[choice % std::size(kTypes)]),
        QByteArray(kCharsets[(choice / std::size(kTypes)) % std::size(kCharsets)]), Ptr<ISmileTable const>());
    converter.convert(fuzz::bytes(a_data + 1, a_size - 1));
    return 0;
}
