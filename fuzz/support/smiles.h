#pragma once

#include <zyl/textconvertor/smile_convertor.h>

namespace fuzz {

// A small smile table with plain codes that share first characters, a
// variant and pattern codes, so that the readers' smile paths are reached.
inline textconvertor::CSmileConvertor const& smiles()
{
    static textconvertor::CSmileConvertor const convertor = [] {
        using namespace textconvertor;
        Smile smile { QStringLiteral("smile"), QStringLiteral("happy"), QString(), {}, {} };
        smile.instances = { Instance { QStringLiteral(":)"), QStringLiteral("a\"<b>"), false },
            Instance { QStringLiteral(":))"), QString(), false },
            Instance { QStringLiteral(":-?D+"), QString(), true } };
        Smile heart { QStringLiteral("heart"), QString(), QStringLiteral("<3"), {}, {} };
        heart.instances = { Instance { QStringLiteral("<3"), QString(), false } };
        heart.specifies = { Specify { QStringLiteral("red"), QString(), QString(),
            { Instance { QStringLiteral("<3r"), QString(), false },
                Instance { QStringLiteral("<(3|e)+"), QString(), true } } } };
        CSmileConvertor result;
        result.appendSmiles({ smile, heart });
        return result;
    }();
    return convertor;
}

} // namespace fuzz
