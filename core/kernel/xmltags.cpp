#include "xmltags.h"

#include <zyl/zylutils/optim.h>

// Each tag is a shared constant string, made the first time it is asked for.
#define ZYL_XML_TAG(function, text)                                                                                    \
    QString const& function()                                                                                          \
    {                                                                                                                  \
        static optim::CStaticString<GlobalStrings> const tag(text);                                                    \
        return tag;                                                                                                    \
    }

namespace NKernel::NXmlTags {

ZYL_XML_TAG(vCardTag, "vCard")
ZYL_XML_TAG(vCardNS, "vcard-temp")
ZYL_XML_TAG(talkerTag, "talker")

namespace vCard {
ZYL_XML_TAG(caption, "C")
ZYL_XML_TAG(nameTag, "N")
ZYL_XML_TAG(nickName, "NICKNAME")
ZYL_XML_TAG(imgIdTag, "IMG_ID")

namespace name {
ZYL_XML_TAG(first, "GIVEN")
ZYL_XML_TAG(second, "FAMILY")
ZYL_XML_TAG(middle, "MIDDLE")
} // namespace name
} // namespace vCard

namespace talker {
ZYL_XML_TAG(uinTag, "uin")
ZYL_XML_TAG(avatarKeyTag, "avatar_key")
} // namespace talker

} // namespace NKernel::NXmlTags
