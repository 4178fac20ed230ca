/*
 * Fills the bar from the active account's iterator, once at construction and again on each
 * updateChildren signal. A rebuild drops the old actions first and creates new ones, so no pointer
 * to an action of the bar may be kept across it.
 */
#include "accountstoolbar.h"

#include "accountaction.h"

#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>

namespace {

Ptr<IZylAccount> activeAccountOf(Ptr<IZylCore> const& a_core)
{
    Ptr<IAccountManager> const manager = a_core->accountManager();
    return manager ? manager->activeZylAccount() : Ptr<IZylAccount>();
}

} // namespace

CAccountsToolBar::CAccountsToolBar(Ptr<IZylCore> core, QWidget* parent)
    : QToolBar(parent)
    , CWrapperPtr(core)
{
    Ptr<IZylAccount> const account = activeAccountOf(this->core());
    ZYL_ASSERT(
        account && connect(account->getQObject(), SIGNAL(updateChildren()), this, SLOT(onZylAccountChildrenChanged())));
    onZylAccountChildrenChanged();
    setIconSize(QSize(16, 16));
}

void CAccountsToolBar::onZylAccountChildrenChanged()
{
    // actions() returns its list by value, so removing from the bar does not disturb the loop.
    for (QAction* const action : actions()) {
        removeAction(action);
        // removeAction only detaches; the action would otherwise live as long as its parent, the
        // bar.
        delete action;
    }
    Ptr<IZylAccount> const account = activeAccountOf(core());
    if (!account)
        return;
    Ptr<IIterator<IAccount>> const accounts = account->accountsIterator();
    for (accounts->reset(); accounts->isValid(); accounts->next())
        addAction(new CAccountAction(accounts->value(), this));
}
