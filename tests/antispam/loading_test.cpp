/*
 * Checks the plug-in as a loaded library inside a full kernel: what it registers, how it answers
 * through its interface, and that it goes away with the kernel. Each test calls install() first
 * and reaches the plug-in by name through the manager.
 */
#include "fakes/antispam_world.h"
#include "support/qt_printers.h"
#include <weftline/reference/check_cast.h>
#include <weftline/reference/weak.h>
#include <zyl/kernel/izylmessagefilter.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iantispamplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

using AntiSpamLoadingTest = AntiSpamWorldTest;

TEST_F(AntiSpamLoadingTest, TheLibraryRegistersThePluginItsSettingsAndOneFilter)
{
    install();
    EXPECT_TRUE(world->plugins().loadErrors().isEmpty());
    Ptr<IPlugin> const plugin = world->plugins()._plugin(NPluginNames::antiSpam);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(dyn_cast<IAntiSpamPlugin>(plugin));

    Ptr<ISettingsPlugin> const settings = world->settings();
    // Nothing has been set yet, so these are the defaults the plug-in registered.
    EXPECT_EQ(
        QVariant(true), settings->setting(NSettings::NSecurity::useSecurityQuestion, NSettings::NSecurity::groupName));
    EXPECT_EQ(QVariant(false),
        settings->setting(NSettings::NSecurity::acceptMessagesFromMyContactsOnly, NSettings::NSecurity::groupName));
    EXPECT_EQ(
        QVariant(5), settings->setting(NSettings::NAntiSpamPlugin::maxAttemps, NSettings::NAntiSpamPlugin::groupName));

    std::vector<Ptr<IZylMessageFilter>> const filters = world->core->_messagePool()->incomingFilters().snapshot();
    // Exactly one: a filter registered twice would handle each message twice.
    ASSERT_EQ(1u, filters.size());
    EXPECT_EQ(100, filters.front()->priority());
}

TEST_F(AntiSpamLoadingTest, ThePluginAnswersTheSettingsTableThroughItsInterface)
{
    install();
    Ptr<IAntiSpamPlugin> const plugin = check_cast<IAntiSpamPlugin>(world->plugins()._plugin(NPluginNames::antiSpam));
    QString const task = plugin->makeSimpleQuestion(QStringLiteral("2+2"), QStringLiteral("4"));
    // Compared as text, so the order of the keys counts as well.
    EXPECT_EQ(R"({"answer":"4","question":"2+2","script":false})", task);
    EXPECT_TRUE(plugin->isEditable(task));
    EXPECT_NO_THROW(EXPECT_EQ("", plugin->description(QStringLiteral("not json"))));
    EXPECT_NO_THROW(EXPECT_FALSE(plugin->isEditable(QStringLiteral("not json"))));
}

TEST_F(AntiSpamLoadingTest, ReleasingTheKernelFreesThePluginAndItsFilter)
{
    install();
    // Weak links, so that the test itself does not keep alive what it expects to be freed.
    weak_link<IPlugin> const plugin = world->plugins()._plugin(NPluginNames::antiSpam);
    weak_link<IZylMessageFilter> const filter = world->core->_messagePool()->incomingFilters().snapshot().at(0);
    // Called by hand to release the kernel inside the test. The framework calls it again
    // afterwards, which then only resets pointers that are already null.
    TearDown();
    // Smart objects go by deferred deletion: the manager, then its plug-ins,
    // then what they held, one round each.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(*plugin);
    EXPECT_FALSE(*filter);
}

} // namespace
