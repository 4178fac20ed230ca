// The JSON reader and writer: any text reads or throws its parse error, and
// what was read is written and read back to the same value.
#include "support/input.h"

#include <weftline/json/reader.h>
#include <weftline/json/writer.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QVariant value;
    try {
        value = json::CReader().read(fuzz::utf8(a_data, a_size));
    } catch (std::logic_error* error) {
        delete error;
        return 0;
    }
    QString const written = json::CWriter().write(value);
    if (json::CReader().read(written) != value)
        std::abort();
    return 0;
}
