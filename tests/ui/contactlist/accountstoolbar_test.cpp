/*
 * Checks the toolbar that holds one action for each account, the action's icon, visibility and
 * tool tip, and the link button. Accounts are fakes whose fields the tests set directly. A change
 * is then announced by hand and processQueuedSignals delivers it, so without those two steps the
 * widgets keep their old state. Icons are judged by one pixel: red for an account that is online,
 * grey for one that is not.
 */
#include "ui/contactlist/fakes/status_world.h"

#include "buttons/accountaction.h"
#include "buttons/accountstoolbar.h"
#include "buttons/linkbutton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>

namespace {

// The centre pixel of the action's 16 x 16 icon.
QColor iconCentre(QAction const* a_action)
{
    // On a 16 x 16 image the point (8, 8) lies just right of and below the exact middle.
    return a_action->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

QStringList toolTips(QToolBar const& a_bar)
{
    QStringList tips;
    for (QAction* const action : a_bar.actions())
        tips << action->toolTip();
    return tips;
}

class AccountsToolBarTest : public testing::Test
{
protected:
    CStatusWorld world;
};

TEST_F(AccountsToolBarTest, HasOneActionPerAccountInTheirOrder)
{
    world.addAccount("123", ContactStatus::Online);
    world.addAccount("aim", ContactStatus::Away);
    CAccountsToolBar bar(world.core, nullptr);
    EXPECT_EQ(bar.iconSize(), QSize(16, 16));
    EXPECT_EQ(toolTips(bar), (QStringList { "123", "aim" }));
    for (QAction* const action : bar.actions())
        EXPECT_TRUE(qobject_cast<CAccountAction*>(action));
}

TEST_F(AccountsToolBarTest, RebuildsWhenTheZylAccountsChildrenChange)
{
    world.addAccount("123", ContactStatus::Online);
    CAccountsToolBar bar(world.core, nullptr);
    // The QPointer becomes null when its action is deleted, which shows below that the bar
    // replaced its actions and did not merely append one.
    QPointer<QAction> const old = bar.actions().first();
    world.addAccount("456", ContactStatus::Online);
    // Adding the account to the world is not enough; the bar rebuilds on the announced change of
    // children.
    CContactListWorld::childrenChanged(world.zylAccount.get());
    CContactListWorld::processQueuedSignals();
    EXPECT_EQ(toolTips(bar), (QStringList { "123", "456" }));
    EXPECT_TRUE(old.isNull());
}

TEST_F(AccountsToolBarTest, ActionGreysTheIconOfAnOfflineAccountAndHidesADisabledOne)
{
    struct Case
    {
        int status;
        bool enabled;
        bool grey;
    };
    // Statuses 0 and 1 grey the icon, 2 and 7 leave its colour. The last case shows that disabling
    // an account hides the action but does not grey it.
    Case const cases[] = {
        { 0, true, true },
        { 1, true, true },
        { 2, true, false },
        { 7, true, false },
        { 7, false, false },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.status);
        // Both values are traced because status 7 occurs twice.
        SCOPED_TRACE(each.enabled);
        CStatusAccount* const account = world.addAccount("123", each.status, each.enabled);
        CAccountAction const action(Ptr<IAccount>(account), nullptr);
        QColor const centre = iconCentre(&action);
        // The coloured icon has pure red (255, 0, 0) at its centre. Grey has equal red and green,
        // so a grey case must fail the first comparison and meet the second.
        EXPECT_EQ(centre == QColor(Qt::red), !each.grey) << centre.name().toStdString();
        EXPECT_EQ(centre.red() == centre.green(), each.grey) << centre.name().toStdString();
        EXPECT_EQ(action.isVisible(), each.enabled);
        EXPECT_EQ(action.toolTip(), "123");
    }
}

TEST_F(AccountsToolBarTest, ActionFollowsItsAccount)
{
    CStatusAccount* const account = world.addAccount("123", ContactStatus::Offline);
    CAccountAction const action(Ptr<IAccount>(account), nullptr);
    // The action already exists and has to take the new status from the announcement, without
    // being built again.
    account->m_status = ContactStatus::Online;
    CContactListWorld::propertiesChanged(account);
    CContactListWorld::processQueuedSignals();
    EXPECT_EQ(iconCentre(&action), QColor(Qt::red));
    account->m_enabled = false;
    CContactListWorld::propertiesChanged(account);
    CContactListWorld::processQueuedSignals();
    EXPECT_FALSE(action.isVisible());
}

TEST_F(AccountsToolBarTest, ActionWithoutAProtocolHasNoIcon)
{
    CStatusAccount* const account = world.addAccount("123", ContactStatus::Online);
    // Without a protocol there is no icon to take, yet the action must stay usable and visible.
    account->m_protocol = nullptr;
    CAccountAction const action(Ptr<IAccount>(account), nullptr);
    EXPECT_TRUE(action.icon().isNull());
    EXPECT_TRUE(action.isVisible());
}

TEST(LinkButtonTest, IsAHandCursorLinkThatTurnsBoldUnderTheMouse)
{
    QWidget owner;
    CLinkButton* const button = new CLinkButton(&owner, QStringLiteral("Настройки..."));
    // The widget given to the constructor does not become the parent. The test sets it afterwards,
    // which also makes owner delete the button.
    EXPECT_EQ(button->parent(), nullptr);
    button->setParent(&owner);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // A fixed size keeps the three pictures comparable pixel by pixel.
    button->resize(90, 16);
    QImage const normal = button->grab().toImage();
    // The events are sent directly, so the test does not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QImage const hovered = button->grab().toImage();
    EXPECT_NE(normal, hovered);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    // Leaving must restore the exact first picture, not just some other look.
    EXPECT_EQ(button->grab().toImage(), normal);
}

} // namespace
