/*
 * Keeps one replaceable factory for the status menu in a function-local static, built on first
 * use; until one is set, callers get an empty, parentless QMenu.
 */
#include <zyl/plugins/accountsstatusmenu.h>

#include <QMenu>

namespace {

AccountsStatusMenuFactory& statusMenuFactory()
{
    static AccountsStatusMenuFactory factory;
    return factory;
}

} // namespace

void setAccountsStatusMenuFactory(AccountsStatusMenuFactory a_factory)
{
    statusMenuFactory() = std::move(a_factory);
}

QMenu* createAccountsStatusMenu(Ptr<IZylAccount> const& a_zylAccount)
{
    AccountsStatusMenuFactory const& factory = statusMenuFactory();
    return factory ? factory(a_zylAccount) : new QMenu;
}
