/*
 * Builds the add window and the search window under the program's translation and looks for
 * visible words that are not its own. Each case is a function that makes its window, so that the
 * loop can build, read and destroy them one after another in the same world.
 */
#include "addcontactwidget.h"
#include "fakes/addcontact_world.h"
#include "paramsearchcontactwidget.h"
#include "support/qt_printers.h"
#include "support/texts/visible_texts.h"
#include <zyl/kernel/izylaccount.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The add and search windows read in Russian once the program's translation
// is in, the search window with a result row shown.
TEST(AddContactTexts, EveryWindowShowsOnlyTheProgramsOwnWords)
{
    // Loaded before the world and the windows, so that they take their texts from it, and kept
    // until the test ends.
    visibleTexts::ProgramTranslation const translation;
    ASSERT_TRUE(translation.loaded());
    AddContactWorld world;
    struct Case
    {
        char const* window;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    Case const cases[] = {
        { "add contact", [&] { return std::make_unique<CAddContactWidget>(nullptr, world.gui.kernel.core); } },
        { "contact search",
            [&] {
                auto window = std::make_unique<CParamSearchContactWidget>(nullptr, world.gui.kernel.core);
                // A real search with one find, so that the texts of a result row are examined as
                // well.
                Ptr<ISearchResults> const results
                    = world.gui.kernel.zylAccount->search({ { QStringLiteral("nickname"), QStringLiteral("abc") } });
                world.answerSearch({ QStringLiteral("501") });
                settleAddContactEvents();
                window->onSearchEnd(results);
                return window;
            } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.window);
        std::unique_ptr<QWidget> const window = item.make();
        QStringList const texts = visibleTexts::of(window.get());
        // Without this a window that yields no texts would pass the next check unexamined.
        EXPECT_FALSE(texts.isEmpty());
        EXPECT_EQ(visibleTexts::foreign(texts), QStringList()) << texts.join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace
