// The settings document, as read from a file of ours or from the service's
// settings copy: any text reads or throws the reader's own error, and what
// was read is written and read again.
#include "support/input.h"

#include <zyl/settings/settingsdocument.h>
#include <zyl/settings/settingserrors.h>

#include <weftline/sequence/exception.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    NSettings::DocumentAttributes attributes;
    NSettings::SettingsTable table;
    try {
        table = NSettings::unserialize(fuzz::utf8(a_data, a_size), attributes);
    } catch (sequence::exception const& error) {
        if (!dynamic_cast<NSettings::UnserializeError const*>(error.get()))
            std::abort();
        return 0;
    }
    NSettings::DocumentAttributes again;
    NSettings::unserialize(NSettings::serialize(table, attributes), again);
    return 0;
}
