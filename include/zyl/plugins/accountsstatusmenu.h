#pragma once

#include <weftline/reference/ptr.h>

#include <functional>

class IZylAccount;
class QMenu;

// Makes the status menu of a Zyl account, without a parent, for the tray's
// "Статус" entry. The program sets the contact list's; without one the menu
// is empty.
using AccountsStatusMenuFactory = std::function<QMenu*(Ptr<IZylAccount> const&)>;

void setAccountsStatusMenuFactory(AccountsStatusMenuFactory a_factory);
QMenu* createAccountsStatusMenu(Ptr<IZylAccount> const& a_zylAccount);
