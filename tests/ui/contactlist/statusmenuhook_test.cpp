/*
 * Checks that once the built-in plugin factories are requested, the accounts plugin's status menu
 * is a CStatusMenu that has no parent and deletes itself on close.
 */
#include "ui/contactlist/fakes/status_world.h"

#include "menus/statusmenu.h"

#include <zyl/application/builtinguiplugins.h>
#include <zyl/plugins/accountsstatusmenu.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(StatusMenuHookTest, TheProgramsTableGivesTheAccountsPluginTheContactListsMenu)
{
    CStatusWorld world;
    gBuiltinGuiPluginFactories();
    std::unique_ptr<QMenu> const menu(createAccountsStatusMenu(world.zylAccount));
    auto* const statusMenu = qobject_cast<CStatusMenu*>(menu.get());
    ASSERT_TRUE(statusMenu);
    EXPECT_EQ(statusMenu->parent(), nullptr);
    EXPECT_TRUE(statusMenu->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(statusMenu->title(), "Статус");
    // The factory outlives the test, so it is cleared here lest later tests inherit it.
    setAccountsStatusMenuFactory(nullptr);
}

} // namespace
