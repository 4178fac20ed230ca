/*
 * Drives the contact list plug-in through a fake window world and checks what reaches the window,
 * its model and its items. Calling world.window() is what starts the plug-in's window, so each
 * test first sets up what the start must find, such as settings, a sync text or an account, and
 * then asks for it. Later steps write settings, call refreshView or close the list, and read the
 * result from the model. The closing tests count destroyed items, once in normal running and once
 * after the quit has been marked.
 */
#include "ui/contactlist/fakes/window_world.h"

#include "contactlistplugin.h"
#include "contactlistwidget.h"
#include "graphicsitems/syncitem.h"
#include "model.h"
#include <zyl/application/izylapplication.h>
#include <zyl/contactlist/contactlistplugin.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QGraphicsTextItem>
#include <QSignalBlocker>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <functional>

namespace {

using NContactList::CModel;

// The one group whose changes the plug-in applies by key; a change named under another group is
// ignored.
QString const& kPluginGroup = NSettings::NContactList::groupName;

class ContactListPluginTest : public testing::Test
{
protected:
    // Goes through window(), so a first call here starts the window as well. Anything the start
    // must see has to be set before it.
    CModel& model() { return *world.window().model(); }
    // Writes the settings without telling the plug-in.
    void writeQuietly(QList<QPair<QString, QVariant>> const& a_values)
    {
        // Blocks the signal until the function returns. With the signal on, a write alone already
        // changes the model, and a refreshView call after it would prove nothing.
        QSignalBlocker const quiet(world.settings.get());
        for (auto const& value : a_values)
            world.settings->setSetting(value.first, value.second, kPluginGroup);
    }

    // The list's items when the plug-in closes, and those of them destroyed
    // by the close and the turns after it.
    std::pair<int, int> itemsDestroyedByClose(int a_contacts)
    {
        friends = world.addGroup(QStringLiteral("Друзья"));
        for (int i = 0; i < a_contacts; ++i)
            contacts.append(
                world.addZylContact(QStringLiteral("Контакт %1").arg(i), ContactStatus::Online, { friends }));
        // The items must exist before they are counted, so the groups are shown and the queued
        // signals delivered first.
        CContactListWorld::showGroups(model());
        CContactListWorld::processQueuedSignals();
        int items = 0;
        // Shared with the lambdas below because an item left alive by the close may be destroyed
        // after this function has returned, when a local counter would be gone.
        auto destroyed = std::make_shared<int>(0);
        // A std::function, so that the lambda can call itself for the children. The root counts
        // too: 40 contacts give at least 41 items.
        std::function<void(NContactList::CItem*)> const watch = [&](NContactList::CItem* a_item) {
            ++items;
            QObject::connect(a_item, &QObject::destroyed, [destroyed] { ++*destroyed; });
            for (NContactList::CItem* const child : a_item->children())
                watch(child);
        };
        watch(model().root());
        // Taken before the close, since model() asks for the window again.
        closedModel = &model();
        world.contactList->close();
        // No event loop runs here, so deletions put off by deleteLater() have to be delivered by
        // hand before the count is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CContactListWorld::processQueuedSignals();
        return { items, *destroyed };
    }

    CWindowWorld world;
    CListGroup* friends = nullptr;
    QList<CListZylContact*> contacts;
    // Not an owner. It is dereferenced only after a close at the quit, when the model is left
    // alive.
    CModel* closedModel = nullptr;
};

TEST_F(ContactListPluginTest, StartRegistersTheRightSixthOfTheScreenAndAppliesTheSwitches)
{
    // Written quietly before the window exists, so the start itself has to read them.
    writeQuietly({ { NSettings::NContactList::showOfflines, false }, { NSettings::NContactList::view, true } });
    EXPECT_FALSE(world.contactList->isActiveWindow());
    world.window();

    CWindowItem const* const registered
        = world.geometryGui->geometryController()->windowByName(NSettings::NWindowsNames::contactList);
    ASSERT_NE(registered, nullptr);
    // Fractions of the screen: at a width of 1920 the list starts at 1600 and is 320 wide. The 5.0
    // and 1.0 keep the division from being an integer one, which would give 0.
    EXPECT_EQ(registered->defaultRect, QRectF(5.0 / 6, 0, 1.0 / 6, 1));
    EXPECT_EQ(registered->controlType, CWindowItem::Window);
    EXPECT_EQ(registered->widget.data(), world.contactList->widget());
    EXPECT_TRUE(world.contactList->widget()->isVisible());
    EXPECT_FALSE(model().isOfflinesVisible());
    EXPECT_EQ(model().viewType(), NContactList::BriefView);
    EXPECT_TRUE(model().isGroupsVisible());

    // finish() has to succeed from both states, hidden and shown, and leaves the window hidden.
    world.contactList->hide();
    EXPECT_TRUE(world.contactList->finish());
    world.contactList->show();
    EXPECT_TRUE(world.contactList->finish());
    EXPECT_FALSE(world.contactList->widget()->isVisible());
}

TEST_F(ContactListPluginTest, AChangeOutsideTheListsGroupLeavesTheWindowAlone)
{
    world.window();
    writeQuietly({ { NSettings::NContactList::showOfflines, false } });
    // The stored value is already false, so only the foreign group keeps the model unchanged; the
    // same key under the list's own group then applies it.
    world.contactList->refreshView(NSettings::NContactList::showOfflines, QStringLiteral("Other"));
    EXPECT_TRUE(model().isOfflinesVisible());

    world.contactList->refreshView(NSettings::NContactList::showOfflines, kPluginGroup);
    EXPECT_FALSE(model().isOfflinesVisible());
}

TEST_F(ContactListPluginTest, AChangeWithoutAGroupReappliesTheFourSwitches)
{
    world.window();
    writeQuietly({ { NSettings::NContactList::showOfflines, false }, { NSettings::NContactList::showGroups, false },
        { NSettings::NContactList::view, true }, { NSettings::NContactList::showEmptyGroups, false } });
    // The key named is none of the four written, so with an empty group the switches are read
    // again whatever the key.
    world.contactList->refreshView(NSettings::NContactList::sorting, QString());

    EXPECT_FALSE(model().isOfflinesVisible());
    EXPECT_FALSE(model().isGroupsVisible());
    EXPECT_EQ(model().viewType(), NContactList::BriefView);
    EXPECT_FALSE(model().isEmptyGroupsVisible());
}

TEST_F(ContactListPluginTest, TheSettingsPluginsSignalReachesTheWindow)
{
    world.window();
    EXPECT_EQ(model().viewType(), NContactList::FullView);
    world.settings->setSetting(NSettings::NContactList::view, true, kPluginGroup);
    EXPECT_EQ(model().viewType(), NContactList::BriefView);
    EXPECT_FALSE(world.contactList->isFull());
    // setFull() changes the view of the running window, undoing the brief view that the setting
    // chose.
    world.contactList->setFull(true);
    EXPECT_EQ(model().viewType(), NContactList::FullView);
    world.settings->setSetting(NSettings::NContactList::showGroups, false, kPluginGroup);
    EXPECT_FALSE(model().isGroupsVisible());
}

TEST_F(ContactListPluginTest, ASyncTextAskedForBeforeStartShowsWhenTheWindowStarts)
{
    world.contactList->startSync(QStringLiteral("Синхронизация"));
    CSyncItem* const sync = world.window().syncItem();
    EXPECT_EQ(sync->textItem()->toPlainText(), QStringLiteral("Синхронизация"));
    EXPECT_EQ(sync->timeLine()->state(), QTimeLine::Running);
    EXPECT_EQ(sync->timeLine()->direction(), QTimeLine::Forward);
    // The text is handed over once: the start shows it and empties the pending one.
    EXPECT_TRUE(world.contactList->pendingSyncText().isEmpty());
}

TEST_F(ContactListPluginTest, ASyncStoppedBeforeStartIsNotShown)
{
    world.contactList->startSync(QStringLiteral("Синхронизация"));
    // Drops the waiting text, so the window starts with an empty sync item and a time line at
    // rest.
    world.contactList->stopSync();
    CSyncItem* const sync = world.window().syncItem();
    EXPECT_TRUE(sync->textItem()->toPlainText().isEmpty());
    EXPECT_NE(sync->timeLine()->state(), QTimeLine::Running);
}

TEST_F(ContactListPluginTest, OpeningTheListWithoutAWindowNeedsAnActiveZylAccount)
{
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    CListZylContact* const anna = world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends });
    // With no active account the call must not even create a widget. It is checked through
    // widget(), as model() would start the window itself.
    world.deactivate();
    world.contactList->openContactList(Ptr<IZylContact>(anna));
    EXPECT_EQ(world.contactList->widget(), nullptr);

    world.accounts->active = world.account;
    world.contactList->openContactList(Ptr<IZylContact>(anna));
    ASSERT_NE(world.contactList->widget(), nullptr);
    EXPECT_TRUE(world.contactList->widget()->isVisible());
    // The contact asked for is held by the model as its pending object.
    EXPECT_EQ(model().pendingObject(), Ptr<ISmartObject>(anna));

    world.contactList->hide();
    // A null contact still brings the hidden window back.
    world.contactList->openContactList(Ptr<IZylContact>());
    EXPECT_TRUE(world.contactList->widget()->isVisible());
}

TEST_F(ContactListPluginTest, TheFactoryMakesThePluginUnderItsName)
{
    Ptr<IContactListPlugin> const made = gCreateContactListPlugin(world.core);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->init());
    EXPECT_EQ(made->propertyValue(Value_Name, QString::fromLatin1(pluginInfoProperties)).toString(),
        NPluginNames::contactList);
    // Only init() has run, so the question has to be answered without a window.
    EXPECT_FALSE(made->isActiveWindow());
}

TEST_F(ContactListPluginTest, DestroyedWithItsWindowThePluginDeletesItQuietly)
{
    Ptr<CContactListPlugin> doomed = _new_ptr(new CContactListPlugin(world.manager));
    doomed->start();
    // Turns null when the widget is destroyed, which shows the deletion without touching a dead
    // object.
    QPointer<QWidget> const window = doomed->widget();
    ASSERT_TRUE(window);
    EXPECT_NO_THROW({
        doomed = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    EXPECT_TRUE(window.isNull());
}

// A closed window, as at a logout or a profile switch, frees every item of
// its list; at the program's quit none is freed, whatever the list's size,
// and the kernel's reports after the close reach no item.
TEST_F(ContactListPluginTest, AClosedListFreesEveryItem)
{
    auto const [items, destroyed] = itemsDestroyedByClose(40);
    EXPECT_GT(items, 40);
    EXPECT_EQ(destroyed, items);
}

TEST_F(ContactListPluginTest, AtTheQuitTheClosedListLeavesItsItemsToTheProcessEnd)
{
    // Has to come before the close, which then leaves the items alive instead of freeing them.
    quitting::mark(*world.application);
    auto const [items, destroyed] = itemsDestroyedByClose(40);
    EXPECT_GT(items, 40);
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(world.contactList->widget());
    // The items still exist, so a connection left in place would let these reports reach them.
    for (CListZylContact* const zylContact : std::as_const(contacts)) {
        CContactListWorld::propertiesChanged(zylContact);
        CContactListWorld::childrenChanged(zylContact);
    }
    CContactListWorld::childrenChanged(friends);
    CContactListWorld::childrenChanged(world.account.get());
    CContactListWorld::processQueuedSignals();
    EXPECT_TRUE(closedModel->isLeftToProcessEnd());
    // A pending group pass would mean that the group's item still listened after the close.
    EXPECT_FALSE(closedModel->isGroupPassPending()) << "the group's item heard its group";
}

} // namespace
