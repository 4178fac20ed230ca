// A secret file "ss.scs" as found in a profile: whatever it holds decodes to
// records or to none, and the records read are written and read back alike.
#include "support/input.h"

#include "secretfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    NSecretPlugin::StoredSecrets const secrets
        = NSecretPlugin::readXml(NSecretPlugin::decode(fuzz::bytes(a_data, a_size)));
    if (NSecretPlugin::readXml(NSecretPlugin::decode(NSecretPlugin::code(NSecretPlugin::writeXml(secrets)))) != secrets
        && !secrets.isEmpty())
        std::abort();
    return 0;
}
