/*
 * Defines the texts that name the nodes of the stored contact list and property trees. They are
 * part of the stored format: after a change of one, nodes already saved under the old text are no
 * longer found by it.
 */
#include "tags.h"

namespace NAccountsPlugins::NTags {

Tag const zylAccountTag("zyl_account");
Tag const accountsTag("accounts");
Tag const accountTag("account");
Tag const groupsTag("groups");
Tag const groupTag("group");
Tag const zylContactsTag("zyl_contacts");
Tag const zylContactTag("zyl_contact");
Tag const contactsTag("contacts");
Tag const contactTag("contact");
Tag const captionTag("caption");
// Only the parent tells this node from the groupsTag one: under the root it is the list of groups,
// under a contact its references.
Tag const contactGroupsTag("groups");
Tag const uinTag("uin");
Tag const protocolTag("protocol");
Tag const networkTag("network");
Tag const idTag("id");
Tag const accountIdTag("account_id");
Tag const zylCotnactIdTag("zyl_contact_id");
Tag const newTag("new");
Tag const deleteTag("delete");
Tag const vCardTag("vCard");
Tag const protocolCardTag("pCard");
Tag const propertiesTag("properties");
Tag const flagsTag("flags");
Tag const statusTag("status");
namespace status {
Tag const iconTag("icon");
Tag const textTag("text");
Tag const headerTag("header");
} // namespace status
Tag const clFormatTag("cl_format");
Tag const disableTag("disable");
Tag const settingsTag("settings");
Tag const settingTag("setting");
Tag const keyTag("key");
Tag const localTag("local");
Tag const serverGroupTag("server_group");

} // namespace NAccountsPlugins::NTags
