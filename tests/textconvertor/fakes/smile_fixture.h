/*
 * Fills a convertor with two small smiles, so that the conversion tests share one known set and
 * need no smile files.
 */
#pragma once

#include <zyl/textconvertor/smile_convertor.h>

namespace textconvertor_test {

// "smile" with ":)" (alt "happy") and ":))"; "grin" with the pattern ":D+".
inline void fillSmiles(textconvertor::CSmileConvertor& a_convertor)
{
    using namespace textconvertor;
    Smile smile { QStringLiteral("smile"), QString(), QString(), {}, {} };
    // The first code is the beginning of the second, so ":))" can match both.
    smile.instances = { Instance { QStringLiteral(":)"), QStringLiteral("happy"), false },
        Instance { QStringLiteral(":))"), QString(), false } };
    Smile grin { QStringLiteral("grin"), QString(), QString(), {}, {} };
    grin.instances = { Instance { QStringLiteral(":D+"), QString(), true } };
    a_convertor.appendSmiles({ smile, grin });
}

} // namespace textconvertor_test
