/*
 * Checks how the contact list plug-in carries settings, sync texts and requests to open a contact
 * over to its window and model. The first call of world.window() starts the plug-in, so what a
 * test does before that call shows how it behaves without a window. Settings reach the model in
 * three ways here: at the start, through a direct refreshView(), and through the settings
 * plug-in's signal.
 */
#include "ui/contactlist/fakes/window_world.h"

#include "contactlistplugin.h"
#include "contactlistwidget.h"
#include "graphicsitems/syncitem.h"
#include "model.h"
#include <zyl/contactlist/contactlistplugin.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QGraphicsTextItem>
#include <QSignalBlocker>
#include <QTimeLine>

#include <gtest/gtest.h>

namespace {

using NContactList::CModel;

QString const& kPluginGroup = NSettings::NContactList::groupName;

class ContactListPluginTest : public testing::Test
{
protected:
    CModel& model() { return *world.window().model(); }
    // Writes the settings without telling the plug-in.
    void writeQuietly(QList<QPair<QString, QVariant>> const& a_values)
    {
        // With its signals blocked the store takes the values without a notice, so a test can tell
        // the effect of its own refreshView() call from that of the signal.
        QSignalBlocker const quiet(world.settings.get());
        for (auto const& value : a_values)
            world.settings->setSetting(value.first, value.second, kPluginGroup);
    }

    CWindowWorld world;
};

TEST_F(ContactListPluginTest, StartRegistersTheRightSixthOfTheScreenAndAppliesTheSwitches)
{
    // Both values differ from what a fresh window shows (offline contacts visible, full view), so
    // the checks below cannot pass on defaults.
    writeQuietly({ { NSettings::NContactList::showOfflines, false }, { NSettings::NContactList::view, true } });
    EXPECT_FALSE(world.contactList->isActiveWindow());
    world.window();

    CWindowItem const* const registered
        = world.geometryGui->geometryController()->windowByName(NSettings::NWindowsNames::contactList);
    ASSERT_NE(registered, nullptr);
    // The rectangle is in fractions of the screen: on one 1920 wide it starts at 1600 and is 320
    // wide, over the full height.
    EXPECT_EQ(registered->defaultRect, QRectF(5.0 / 6, 0, 1.0 / 6, 1));
    EXPECT_EQ(registered->controlType, CWindowItem::Window);
    EXPECT_EQ(registered->widget.data(), world.contactList->widget());
    EXPECT_TRUE(world.contactList->widget()->isVisible());
    EXPECT_FALSE(model().isOfflinesVisible());
    EXPECT_EQ(model().viewType(), NContactList::BriefView);
    EXPECT_TRUE(model().isGroupsVisible());

    // finish() has to succeed from a hidden window as well as from a shown one, and it leaves the
    // window hidden.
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
    // The stored value is already false, so only the foreign group name keeps it from the model;
    // the same call with the list's group then applies it.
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
    // The key named here is none of the four switches: with an empty group the plug-in has to read
    // all four again.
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
    // The store's signals are not blocked here, so its own notice has to bring the value to the
    // model.
    world.settings->setSetting(NSettings::NContactList::view, true, kPluginGroup);
    EXPECT_EQ(model().viewType(), NContactList::BriefView);
    EXPECT_FALSE(world.contactList->isFull());
    world.contactList->setFull(true);
    EXPECT_EQ(model().viewType(), NContactList::FullView);
    world.settings->setSetting(NSettings::NContactList::showGroups, false, kPluginGroup);
    EXPECT_FALSE(model().isGroupsVisible());
}

TEST_F(ContactListPluginTest, ASyncTextAskedForBeforeStartShowsWhenTheWindowStarts)
{
    // No window exists yet, so the text waits in pendingSyncText() until the start hands it to the
    // sync item and empties it.
    world.contactList->startSync(QStringLiteral("Синхронизация"));
    CSyncItem* const sync = world.window().syncItem();
    EXPECT_EQ(sync->textItem()->toPlainText(), QStringLiteral("Синхронизация"));
    EXPECT_EQ(sync->timeLine()->state(), QTimeLine::Running);
    EXPECT_EQ(sync->timeLine()->direction(), QTimeLine::Forward);
    EXPECT_TRUE(world.contactList->pendingSyncText().isEmpty());
}

TEST_F(ContactListPluginTest, ASyncStoppedBeforeStartIsNotShown)
{
    world.contactList->startSync(QStringLiteral("Синхронизация"));
    // The waiting text has to be dropped here, or the window would start by showing a sync that is
    // already over.
    world.contactList->stopSync();
    CSyncItem* const sync = world.window().syncItem();
    EXPECT_TRUE(sync->textItem()->toPlainText().isEmpty());
    EXPECT_NE(sync->timeLine()->state(), QTimeLine::Running);
}

TEST_F(ContactListPluginTest, OpeningTheListWithoutAWindowNeedsAnActiveZylAccount)
{
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    CListZylContact* const anna = world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends });
    world.deactivate();
    // Without an active account the request makes no window.
    world.contactList->openContactList(Ptr<IZylContact>(anna));
    EXPECT_EQ(world.contactList->widget(), nullptr);

    world.accounts->active = world.account;
    world.contactList->openContactList(Ptr<IZylContact>(anna));
    ASSERT_NE(world.contactList->widget(), nullptr);
    EXPECT_TRUE(world.contactList->widget()->isVisible());
    EXPECT_EQ(model().pendingObject(), Ptr<ISmartObject>(anna));

    world.contactList->hide();
    // A null contact asks for the list alone, and the hidden window is shown again.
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
    EXPECT_FALSE(made->isActiveWindow());
}

TEST_F(ContactListPluginTest, DestroyedWithItsWindowThePluginDeletesItQuietly)
{
    Ptr<CContactListPlugin> doomed = _new_ptr(new CContactListPlugin(world.manager));
    doomed->start();
    QPointer<QWidget> const window = doomed->widget();
    ASSERT_TRUE(window);
    // A deletion left to the event loop happens only once DeferredDelete events are sent, as no
    // loop runs here; without that the window could still exist when the QPointer is checked.
    EXPECT_NO_THROW({
        doomed = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    EXPECT_TRUE(window.isNull());
}

} // namespace
