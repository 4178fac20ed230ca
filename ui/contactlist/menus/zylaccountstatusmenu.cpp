/*
 * Creates a parentless status menu, handed out as a plain QMenu.
 */
#include "statusmenu.h"
#include <zyl/contactlist/zylaccountstatusmenu.h>

QMenu* gCreateZylAccountStatusMenu(Ptr<IZylAccount> const& a_account)
{
    return new CStatusMenu(a_account, nullptr);
}
