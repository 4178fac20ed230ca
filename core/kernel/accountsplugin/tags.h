#pragma once

#include <zyl/zylutils/optim.h>

// The tags of the stored contact list and of the property files. Shared
// constant strings, so that trees read from files hold each tag once.
namespace NAccountsPlugins::NTags {

using Tag = optim::CStaticString<GlobalStrings>;

extern Tag const zylAccountTag;
extern Tag const accountsTag;
extern Tag const accountTag;
extern Tag const groupsTag;
extern Tag const groupTag;
// A group's id on a protocol account's server, in the local file alone.
extern Tag const serverGroupTag;
extern Tag const zylContactsTag;
extern Tag const zylContactTag;
extern Tag const contactsTag;
extern Tag const contactTag;
extern Tag const captionTag;
// A protocol contact's group references; the same text as groupsTag.
extern Tag const contactGroupsTag;
extern Tag const uinTag;
extern Tag const protocolTag;
extern Tag const networkTag;
extern Tag const idTag;
extern Tag const accountIdTag;
extern Tag const zylCotnactIdTag;
extern Tag const newTag;
extern Tag const deleteTag;
extern Tag const vCardTag;
extern Tag const protocolCardTag;
extern Tag const propertiesTag;
extern Tag const flagsTag;
extern Tag const statusTag;
namespace status {
extern Tag const iconTag;
extern Tag const textTag;
extern Tag const headerTag;
} // namespace status
extern Tag const clFormatTag;
extern Tag const disableTag;
extern Tag const settingsTag;
extern Tag const settingTag;
extern Tag const keyTag;
extern Tag const localTag;

} // namespace NAccountsPlugins::NTags
