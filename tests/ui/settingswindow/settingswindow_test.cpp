/*
 * Checks the window as a whole: how the plug-in's start() builds or reuses it, how the tree
 * selects pages, and what happens when it closes. Starting without an open window builds all pages
 * and asks the plug-ins for their widgets once per page, which the recorded page numbers reveal. A
 * later start only switches the page and the state of the tree. After closing, the posted deletion
 * has to be delivered before the window counts as gone.
 */
#include "fakes/settings_world.h"
#include "settingswidget.h"
#include "support/qt_printers.h"
#include "support/texts/visible_texts.h"
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/settingswindow/settingsbasepage.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// A page carries its caption in the header of its own tree, which has the same object name as the
// window's tree.
QString captionOf(CSettingsBasePage* a_page)
{
    return a_page->findChild<QTreeWidget*>(QStringLiteral("m_treeWidget"))->headerItem()->text(0);
}

// The first nine entries of the stack; the two after them, at 9 and 10, are checked by object name
// in the first test.
QList<CSettingsBasePage*> pagesOf(SettingsWindowWorld const& a_world)
{
    QList<CSettingsBasePage*> pages;
    for (int index = 0; index < 9; ++index)
        pages.append(a_world.page(index));
    return pages;
}

// The pages a single window build asks the plug-ins for, in order. A repeated or missing number
// shows a page built twice or not at all.
QList<int> const kEveryPageOnce { 0, 1, 2, 3, 4, 5, 6, 7, 8 };

QTreeWidgetItem* treeItem(QTreeWidget* a_tree, QString const& a_text)
{
    // Without the recursive flag only top-level items would be searched. If several items have the
    // text, the first is taken; if none has it, the result is null.
    QList<QTreeWidgetItem*> const found = a_tree->findItems(a_text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

class SettingsWindowTest : public testing::Test
{
protected:
    SettingsWindowWorld world;
};

} // namespace

TEST_F(SettingsWindowTest, TheStartUpScreensRequestBuildsTheFixedWindowOnTheConnectionPageWithTheTreeLocked)
{
    EXPECT_FALSE(world.plugin->isActiveWindow());
    // The second argument decides whether the tree can be used: false locks it, as checked below.
    world.plugin->start(ConnectionSettingsTab, false);
    CSettingsWidget* const window = world.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Equal size, minimum and maximum together mean that the window cannot be resized.
    EXPECT_EQ(QSize(640, 420), window->size());
    EXPECT_EQ(QSize(640, 420), window->minimumSize());
    EXPECT_EQ(QSize(640, 420), window->maximumSize());
    EXPECT_EQ(QStringLiteral("ZYL"), window->windowTitle());
    EXPECT_EQ(11, world.stack()->count());
    EXPECT_EQ(ConnectionSettingsTab, world.stack()->currentIndex());
    EXPECT_FALSE(world.tree()->isEnabled());
    EXPECT_TRUE(world.tree()->isHeaderHidden());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    // The list must hold this window once, so being centred twice would fail as well.
    EXPECT_EQ(world.gui->centred, QList<QPointer<QWidget>> { window });
    EXPECT_EQ(world.gui->palettes, QList<QPointer<QWidget>> { window });

    QStringList captions;
    for (CSettingsBasePage* const page : pagesOf(world))
        captions << captionOf(page);
    EXPECT_EQ((QStringList { "Общие настройки", "Звуки", "Учетные записи", "Окно сообщений", "Список контактов",
                  "Уведомления", "Безопасность", "Соединение", "Горячие кнопки" }),
        captions);
    EXPECT_EQ(QStringLiteral("pgText"), world.stack()->widget(9)->objectName());
    EXPECT_EQ(QStringLiteral("pgMyInfo"), world.stack()->widget(10)->objectName());
    // All nine pages were asked for, although only the connection page is shown.
    EXPECT_EQ(kEveryPageOnce, world.askedPages());
}

TEST_F(SettingsWindowTest, ALaterStartReusesTheOpenWindowAndItsPages)
{
    world.plugin->start(ConnectionSettingsTab, false);
    CSettingsWidget* const window = world.window();
    QList<CSettingsBasePage*> const pages = pagesOf(world);
    // Minimised on purpose: the next start has to bring the same window back as well as change its
    // page.
    window->showMinimized();

    world.plugin->start(SoundSettingsTab, true);
    EXPECT_EQ(window, world.window());
    // Compares the page pointers, so pages rebuilt with equal content would still fail.
    EXPECT_EQ(pages, pagesOf(world));
    EXPECT_EQ(SoundSettingsTab, world.stack()->currentIndex());
    EXPECT_TRUE(world.tree()->isEnabled());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(QStringLiteral("ZYL"), window->windowTitle());
    EXPECT_EQ(kEveryPageOnce, world.askedPages());
}

TEST_F(SettingsWindowTest, ThePlugInsWidgetsStandInTheSoundPageInTheirOrder)
{
    world.plugin->start(SoundSettingsTab, true);
    QLayout* const layout = world.control<QLayout>(SoundSettingsTab, "m_pluginLayout");
    ASSERT_TRUE(layout);
    // Stops here unless both widgets are present, because the next lines use positions 0 and 1
    // without a check.
    ASSERT_EQ(2, layout->count());
    EXPECT_EQ(QStringLiteral("pluginFirst"), layout->itemAt(0)->widget()->objectName());
    EXPECT_EQ(QStringLiteral("pluginSecond"), layout->itemAt(1)->widget()->objectName());
    EXPECT_TRUE(world.page(SoundSettingsTab)->isAncestorOf(layout->itemAt(0)->widget()));
    // The test plug-in answers only for page 1, so the other eight must have the layout but
    // nothing in it.
    for (int const index : { 0, 2, 3, 4, 5, 6, 7, 8 }) {
        SCOPED_TRACE(index);
        QLayout* const other = world.control<QLayout>(index, "m_pluginLayout");
        ASSERT_TRUE(other);
        EXPECT_EQ(0, other->count());
    }
}

TEST_F(SettingsWindowTest, EachTreeItemShowsItsPageAndNamesTheWindow)
{
    struct Case
    {
        char const* item;
        SettingTabs page;
    };
    // Twelve items lead to nine pages: the common, accounts and message-window pages are each
    // reached by two. The title still has to be the text of the chosen item, not the caption of
    // the page.
    Case const cases[] = {
        { "Основные", CommonSettingsTab },
        { "Общие настройки", CommonSettingsTab },
        { "Звуки", SoundSettingsTab },
        { "Мой аватар", AccountsSettingsTab },
        { "Учетные записи", AccountsSettingsTab },
        { "Внешний вид", MessageWindowSettingsTab },
        { "Окно сообщений", MessageWindowSettingsTab },
        { "Список контактов", ContactListSettingsTab },
        { "Уведомления", NotificationSettingsTab },
        { "Безопасность", SecuritySettingsTab },
        { "Соединение", ConnectionSettingsTab },
        { "Горячие кнопки", HotkeysSettingsTab },
    };
    world.plugin->start(CommonSettingsTab, true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.item);
        QTreeWidgetItem* const item = treeItem(world.tree(), QString::fromUtf8(c.item));
        ASSERT_TRUE(item);
        world.tree()->setCurrentItem(item);
        EXPECT_EQ(c.page, world.stack()->currentIndex());
        EXPECT_EQ(QString::fromUtf8(c.item), world.window()->windowTitle());
    }
    // start() leaves the title and the selection as they are.
    world.plugin->start(SoundSettingsTab, true);
    // The last case left the hot-key item selected, so its text remains although the sound page is
    // now in front.
    EXPECT_EQ(QStringLiteral("Горячие кнопки"), world.window()->windowTitle());
    EXPECT_EQ(QStringLiteral("Горячие кнопки"), world.tree()->currentItem()->text(0));
}

// "Мой аватар" is the accounts page with its avatar collection in view,
// also when the page is taller than the window; the focus stays in the tree,
// whose arrow keys move through the tree and pick nothing.
TEST_F(SettingsWindowTest, MyAvatarShowsTheAccountsPageAtItsAvatarCollection)
{
    world.plugin->start(CommonSettingsTab, true);
    CSettingsBasePage* const accounts = world.page(AccountsSettingsTab);
    QWidget* const collection = accounts->findChild<QWidget*>(QStringLiteral("m_avatarList"));
    ASSERT_TRUE(collection);
    // A page taller than the window: the collection lies below its fold.
    QFont large = accounts->font();
    // Three times the size makes the page taller than the window, so the collection can come into
    // view only by scrolling.
    large.setPointSize(large.pointSize() * 3);
    accounts->setFont(large);
    // The focus is set first, so that a selection which moved it into the page would be noticed.
    world.tree()->setFocus();
    world.tree()->setCurrentItem(treeItem(world.tree(), QStringLiteral("Мой аватар")));
    // Lets pending layout and scrolling happen before the visible part is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(AccountsSettingsTab, world.stack()->currentIndex());
    EXPECT_EQ(world.tree(), world.window()->focusWidget());
    QRect const shown = collection->visibleRegion().boundingRect();
    EXPECT_FALSE(shown.isEmpty());
    // The visible region is in the collection's own coordinates, so top 0 means that its upper
    // edge is not cut off.
    EXPECT_EQ(shown.top(), 0) << "the collection's top is in view";
}

// Every page reads in Russian through the program's translation; only what
// the test's world names (its plug-in's widgets, schemas and themes) and
// the names of networks and protocols stay as they are.
TEST_F(SettingsWindowTest, EveryPageShowsOnlyTheProgramsOwnWords)
{
    visibleTexts::ProgramTranslation const translation;
    // Without a loaded translation the comparison below would say nothing about the pages, so the
    // test ends here.
    ASSERT_TRUE(translation.loaded());
    // The test's plug-in widgets, sound schemas, message themes, language
    // modules, font and anti-spam question.
    QStringList const kWorldNames { QStringLiteral("first of the plug-in"), QStringLiteral("second of the plug-in"),
        QStringLiteral("Default"), QStringLiteral("Soft"), QStringLiteral("Plain"), QStringLiteral("Blue.css"),
        QStringLiteral("Green.css"), QStringLiteral("Русский (Russian) *"), QStringLiteral("English (English)"),
        QStringLiteral("Deutsch (German)"), QStringLiteral("Arial,12"), QStringLiteral("x") };
    world.plugin->start(CommonSettingsTab, true);
    for (int page = 0; page < 9; ++page) {
        SCOPED_TRACE(captionOf(world.page(page)).toStdString());
        // Starting again brings each page to the front in the same window, and its texts are then
        // collected through that window.
        world.plugin->start(SettingTabs(page), true);
        QStringList const texts = visibleTexts::of(world.window());
        // What is left after allowing the names above must be empty; on failure all visible texts
        // are printed.
        EXPECT_EQ(visibleTexts::foreign(texts, kWorldNames), QStringList())
            << texts.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(SettingsWindowTest, WithoutAnActiveZylAccountSelectionsChangeNothing)
{
    world.plugin->start(SecuritySettingsTab, true);
    // The account is taken away while the window is already open, so it is the selection that is
    // tested, not the start. Page and title must both stay as they were.
    world.kernel.manager().unsetActiveZylAccount();
    world.tree()->setCurrentItem(treeItem(world.tree(), QStringLiteral("Горячие кнопки")));
    EXPECT_EQ(SecuritySettingsTab, world.stack()->currentIndex());
    EXPECT_EQ(QStringLiteral("ZYL"), world.window()->windowTitle());
}

TEST_F(SettingsWindowTest, AfterTheWindowIsClosedStartBuildsANewOneOnTheCommonPage)
{
    world.plugin->start(ConnectionSettingsTab, false);
    world.closeWindow();
    // closeWindow() also delivers the deletion, so the plug-in must already have let go of the old
    // window here.
    EXPECT_FALSE(world.window());
    EXPECT_FALSE(world.plugin->isActiveWindow());

    // Without arguments start() opens the common page with the tree enabled, whatever the closed
    // window showed.
    world.plugin->start();
    ASSERT_TRUE(world.window());
    EXPECT_EQ(CommonSettingsTab, world.stack()->currentIndex());
    EXPECT_TRUE(world.tree()->isEnabled());
    // Page numbers 0 to 8 twice over: the second window was built from scratch.
    EXPECT_EQ(kEveryPageOnce + kEveryPageOnce, world.askedPages());
}

// As every dialog: Esc closes the window from the tree or from a page's
// control, and the next start builds a new one.
TEST_F(SettingsWindowTest, EscapeClosesTheWindowFromTheTreeOrAPage)
{
    // The tree goes first, then a page; the second round also shows that start() builds a new
    // window after Esc.
    for (bool const fromThePage : { false, true }) {
        SCOPED_TRACE(fromThePage);
        world.plugin->start();
        // A guarded pointer turns null when the window is deleted, which a plain one would not
        // show.
        QPointer<CSettingsWidget> const window = world.window();
        ASSERT_TRUE(window);
        // Asking without a name gives the first child widget found in the current page, so no
        // particular control is needed.
        QWidget* const target = fromThePage ? world.stack()->currentWidget()->findChild<QWidget*>() : world.tree();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_FALSE(world.plugin->isActiveWindow());
    }
}

TEST_F(SettingsWindowTest, ThePlugInIsNamedAndFinishes)
{
    CPropertiesContainer const& info = world.plugin->pluginInfo();
    EXPECT_EQ(QVariant(QStringLiteral("settingsWindowPlugin")), info.value(QStringLiteral("name")));
    EXPECT_EQ(QVariant(QStringLiteral("Weftline team")), info.value(QStringLiteral("author")));
    EXPECT_TRUE(world.plugin->finish());
    // Asked after finish(), the plug-in still answers and has no widgets of its own to offer.
    EXPECT_TRUE(world.plugin->settingWidgetsForSpecialPage(SoundSettingsTab).isEmpty());
    // Both sides are compared as IGuiCore pointers, which proves that the plug-in uses this
    // world's GUI core and not another.
    EXPECT_EQ(static_cast<IGuiCore*>(world.gui.get()), world.plugin->guiCore().get());
    // Nothing to alert without a window.
    world.plugin->alert();
}
