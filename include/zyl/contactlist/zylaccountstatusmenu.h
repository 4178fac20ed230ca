#pragma once

#include <weftline/reference/ptr.h>

class IZylAccount;
class QMenu;

// The contact list's status menu of a Zyl account, without a parent; it
// deletes itself when closed. The program hands it to the accounts plug-in
// for the tray's status entry.
QMenu* gCreateZylAccountStatusMenu(Ptr<IZylAccount> const& a_account);
