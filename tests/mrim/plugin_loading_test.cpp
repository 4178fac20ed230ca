/*
 * Loads the two protocol plug-ins into one process and asks the plug-in manager for their
 * protocols by sign, once for each order of loading. Each order has an installation prefix of its
 * own, and the expectations are the same for both, so neither plug-in may disturb the other
 * whichever comes first.
 */
#include "core/kernel/fakes/installed_plugins.h"
#include "support/qt_printers.h"
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The two protocol plug-ins in one installation, in both orders of loading:
// each carries its own copy of the plug-in base.
struct Installation
{
    char const* prefix;
    char const* order;

    // gtest finds this by argument-dependent lookup, so a failure names the order instead of
    // dumping the bytes of the struct.
    friend void PrintTo(Installation const& a_installation, std::ostream* a_out) { *a_out << a_installation.order; }
};

class BothPluginsTest : public testing::TestWithParam<Installation>
{
};

TEST_P(BothPluginsTest, OneProcessHasTheProtocolsOfBoth)
{
    CInstalledPlugins installed(QString::fromUtf8(GetParam().prefix));
    NKernel::CPluginManager& manager = *installed.manager;
    EXPECT_TRUE(manager.loadErrors().isEmpty());
    // One protocol comes from the Mail.ru plug-in, as its own count below shows, and the other
    // two, ICQ and AIM, from the second plug-in.
    ASSERT_EQ(3, manager.protocolCount());
    IProtocol* const mailRu = manager.protocolBySign("mailru://");
    ASSERT_TRUE(mailRu);
    EXPECT_TRUE(manager.protocolBySign("icq://"));
    EXPECT_TRUE(manager.protocolBySign("aim://"));
    EXPECT_EQ("mail.ru", mailRu->name());
    EXPECT_EQ(Network("mailru"), mailRu->network());
    ASSERT_TRUE(mailRu->largeIcon());
    EXPECT_FALSE(mailRu->largeIcon()->isNull());

    IProtocolPlugin* const plugin = mailRu->plugin();
    // The manager has already loaded this plug-in, so another init must return false and leave its
    // one protocol in place.
    EXPECT_FALSE(plugin->init(QStringLiteral("/elsewhere")));
    EXPECT_EQ(1, plugin->protocolCount());
}

INSTANTIATE_TEST_SUITE_P(Orders, BothPluginsTest,
    testing::Values(
        Installation { ZYL_MRIM_FIRST_PREFIX, "mrim first" }, Installation { ZYL_OSCAR_FIRST_PREFIX, "oscar first" }),
    [](testing::TestParamInfo<Installation> const& a_info) {
        // Test names may not contain blanks, so the order is mapped to a single word. The
        // std::string makes this a comparison of contents; two char pointers would be compared by
        // address.
        return std::string(a_info.param.order) == "mrim first" ? "MrimFirst" : "OscarFirst";
    });

} // namespace
