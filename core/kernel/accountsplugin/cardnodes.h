#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/serialize/node.h>
#include <zyl/protocol/protocolrecords.h>

#include <QString>

class IPerson;
class IZylAccount;

// The status the user chose for a Zyl account, a person's card and the id
// of an object node.
namespace NAccountsPlugins {

using NSerialize::CNodePtr;

// The text of the node's first child with the tag; empty for a null node or
// no such child.
QString childText(CNodePtr const& a_node, QString const& a_tag);

// The node's "id" text; empty for a null node or no "id". The text is
// swapped for the equal shared copy the interned tables hold, when they hold
// one, so that trees and kernel objects keep each id once (a packed node is
// read as it is); nothing is added to the tables.
QString nodeId(CNodePtr const& a_node);

// Writes the person's card into the node's "vCard" child, made only when the
// card is not empty. Two "vCard" children are tolerated (the first is
// written); three or more are all replaced. True when the tree changed.
bool saveVCardNode(Ptr<IPerson> const& a_person, CNodePtr const& a_node);

// The word stored for a status: "online", "dnd"…, "default" outside 0 to 8.
QString statusWord(ContactStatus a_status);
// The status of a stored word, compared exactly; 0 for a word not listed.
ContactStatus statusFromWord(QString const& a_word);

// Writes the account's chosen status and x-status into the root's "status"
// child; true when the tree changed.
bool saveStatus(Ptr<IZylAccount const> const& a_account, CNodePtr const& a_root);
// Gives the account the status and x-status of the root's "status" child;
// without one the account keeps its own.
void loadStatus(Ptr<IZylAccount> const& a_account, CNodePtr const& a_root);

} // namespace NAccountsPlugins
