/*
 * Checks what the wrappers take from a core, which cores they refuse, and the order in which they
 * let go of what they hold. The last test uses recorded objects, which add their names to the
 * shared log while the watch flag is set.
 */
#include "fakes/services.h"
#include "support/test_application.h"
#include <weftline/logger/log.h>
#include <weftline/plugin/cobjectwrapper.h>
#include <weftline/plugin/cplugin.h>

#include "support/assertion.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(WrapperPtrTest, TakesApplicationAndGuiCoreFromTheCore)
{
    auto application = _new_ptr(new CFakeApplication);
    auto core = _new_ptr(new CFakeZylCore(application));
    CWrapperPtr const early(core);
    EXPECT_EQ(application, early.application());
    EXPECT_EQ(core, early.core());
    EXPECT_FALSE(early.guiCore());

    application->gui = _new_ptr(new CNullGuiCore);
    // The GUI core is taken when the wrapper is built, so one set later is seen only by a new
    // wrapper.
    EXPECT_FALSE(early.guiCore());
    EXPECT_EQ(application->gui, CWrapperPtr(core).guiCore());
}

TEST(WrapperPtrTest, CoreWithoutApplicationOrNoCoreIsRefused)
{
    struct Case
    {
        Ptr<IZylCore> core;
        char const* assertion;
    };
    // The expected texts tell the two refusals apart: a missing application fails a checked cast,
    // a missing core an assertion on the argument.
    Case const cases[] = {
        { _new_ptr(new CFakeZylCore), "assert \"can't cast object in check cast\"" },
        { Ptr<IZylCore>(), "assert \"a_core\"" },
    };
    for (Case const& c : cases) {
        std::string const refusal = failedAssertion([&c] { CWrapperPtr const wrapper(c.core); });
        EXPECT_EQ(0u, refusal.rfind(c.assertion, 0)) << refusal;
    }
}

TEST(ObjectWrapperTest, ReleasesTheObjectFirstAndTheApplicationLast)
{
    Ptr<IZylApplication> application = _new_ptr(new CRecorded<CFakeApplication>("application"));
    Ptr<IZylCore> core = _new_ptr(new CRecorded<CFakeZylCore>("core", application));
    auto manager = _new_ptr(new CFakePluginManager(core));
    Ptr<IPlugin> plugin = _new_ptr(new CRecorded<CPlugin>("plugin", manager));
    // The handle has the interface type, and the gui member belongs to the fake class.
    dynamic_cast<CFakeApplication*>(application.get())->gui = _new_ptr(new CRecorded<CNullGuiCore>("gui"));

    {
        CObjectWrapper<IPlugin> const wrapper(plugin);
        EXPECT_EQ(plugin, wrapper.wrappedObject());
        EXPECT_EQ(core, wrapper.core());
        // The log is cleared and watched from the last lines of the scope, so it gets only what
        // the wrapper's destructor releases.
        releaseLog().clear();
        g_watchReleases = true;
    }
    // Switched off before the test's own handles go, as they would add names too.
    g_watchReleases = false;
    EXPECT_EQ((std::vector<std::string> { "plugin", "gui", "core", "application" }), releaseLog());
    processPostedEvents();
}

} // namespace
