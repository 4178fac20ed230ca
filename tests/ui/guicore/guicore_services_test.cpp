/*
 * Checks the GUI core's lookups: the colour of a status, the width of a text, the themes with
 * their style sheets, and the smile sets. The theme and smile tests first build real folders and
 * files under the test world's paths, then ask the core what it finds there. Names that try to
 * lead out of those folders must give an empty answer, even where the target exists.
 */
#include "fakes/guicore_world.h"
#include "smile_set.h"
#include "support/qt_printers.h"
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>

namespace {

class GuiCoreServicesTest : public testing::Test
{
protected:
    // Ends with a slash, so names are appended directly; folder() does not, and its callers add
    // one.
    QString themes() const { return paths().messageThemes(); }
    CGuiCoreTestPaths const& paths() const { return *world.paths; }
    QString folder() const { return world.folder.path(); }

    GuiCoreWorld world;
};

// Makes an empty file; the folder must exist already, as QFile creates none. It returns void
// because ASSERT_TRUE needs that, and a failure leaves only this helper, not the calling test.
void touchServicesFile(QString const& a_path)
{
    QFile file(a_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << a_path.toStdString();
}

} // namespace

TEST_F(GuiCoreServicesTest, coloursStatusesByTheirTableAndOthersBlue)
{
    struct Case
    {
        int status;
        QColor colour;
    };
    // Some statuses share a colour, such as -1 with 1 and 7 with 8. The last two rows, 9 and -2,
    // lie on either side of the table and fall back to blue.
    Case const cases[] = {
        { -1, QColor(135, 134, 133) },
        { 1, QColor(135, 134, 133) },
        { 2, QColor(153, 127, 165) },
        { 4, QColor(244, 119, 77) },
        { 5, QColor(253, 228, 139) },
        { 7, QColor(126, 202, 90) },
        { 8, QColor(126, 202, 90) },
        { 9, QColor(0, 0, 255) },
        { -2, QColor(0, 0, 255) },
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.status);
        QColor const colour = world.gui->colorByStatus(ContactStatus(row.status));
        EXPECT_EQ(colour.rgba(), row.colour.rgba());
    }
}

TEST_F(GuiCoreServicesTest, measuresTextWithFivePixelsToSpare)
{
    QFont const font;
    // An empty text still gets the 5 pixels, so they are added once per text and not per letter.
    EXPECT_EQ(world.gui->stringWidth(QString(), font), 5);
    EXPECT_EQ(world.gui->stringWidth(QStringLiteral("Привет"), font),
        QFontMetrics(font).horizontalAdvance(QStringLiteral("Привет")) + 5);
}

TEST_F(GuiCoreServicesTest, listsThemeFoldersAndTheStyleSheetsOfAVariantsFolder)
{
    QDir(themes()).mkpath(QStringLiteral("Blue/Contents/Resources/Variants"));
    QDir(themes()).mkpath(QStringLiteral("Green"));
    touchServicesFile(themes() + QStringLiteral("readme.txt"));
    QString const variants = themes() + QStringLiteral("Blue/Contents/Resources/Variants/");
    for (char const* name : { "dark.css", "LIGHT.CSS", "odd.Css", "notes.txt" })
        touchServicesFile(variants + QString::fromLatin1(name));
    // A folder named like a style sheet must not be listed. Nor is odd.Css: the ending counts in
    // all small or all capital letters, not mixed.
    QDir(variants).mkpath(QStringLiteral("folder.css"));

    QStringList listed = world.gui->getMessageWindowThemes();
    listed.sort();
    EXPECT_EQ(listed, (QStringList { QStringLiteral("Blue"), QStringLiteral("Green") }));
    QStringList styles = world.gui->getMessageWindowThemeVariants(QStringLiteral("Blue"));
    // Sorted because the core promises no order here; capitals sort before small letters, so
    // LIGHT.CSS comes first.
    styles.sort();
    EXPECT_EQ(styles, (QStringList { QStringLiteral("LIGHT.CSS"), QStringLiteral("dark.css") }));
}

// A theme name comes from per-account settings that the service copy also
// writes: one that is no plain folder name reaches no folder.
TEST_F(GuiCoreServicesTest, aThemeNameOutsideTheThemesFolderHasNoVariants)
{
    QDir(themes()).mkpath(QStringLiteral("Blue/Contents/Resources/Variants"));
    touchServicesFile(themes() + QStringLiteral("Blue/Contents/Resources/Variants/dark.css"));
    // This folder has the full layout of a theme, so an empty answer shows that the name was
    // turned down, not that nothing was there.
    QDir(folder()).mkpath(QStringLiteral("outside/Contents/Resources/Variants"));
    touchServicesFile(folder() + QStringLiteral("/outside/Contents/Resources/Variants/stolen.css"));

    // "Blue/../Blue" would resolve to a real theme with a style sheet, yet it is refused for its
    // form.
    for (QString const& name : { QStringLiteral("../outside"), QStringLiteral(".."), QStringLiteral("Blue/../Blue"),
             folder() + QStringLiteral("/outside"), QString() }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(world.gui->getMessageWindowThemeVariants(name).isEmpty());
    }
}

TEST_F(GuiCoreServicesTest, keepsOneSmileSetPerNameAndNoneForTheNoSmilesName)
{
    // Empty sets: a set that does not load stops for a message box.
    for (char const* name : { "smiles.zyl", "other" }) {
        QDir(paths().smilesPath()).mkpath(QString::fromLatin1(name));
        touchServicesFile(paths().smilesPath() + QString::fromLatin1(name) + QStringLiteral("/smiles.txt"));
    }
    ISmileSet* const set = world.gui->getSmileSet(QStringLiteral("smiles.zyl"));
    ASSERT_TRUE(set);
    // The same pointer, not merely an equal set: repeated calls share one object.
    EXPECT_EQ(world.gui->getSmileSet(QStringLiteral("smiles.zyl")), set);
    EXPECT_NE(world.gui->getSmileSet(QStringLiteral("other")), set);
    EXPECT_EQ(world.gui->getSmileSet(QStringLiteral("Без смайлов")), nullptr);

    world.settings->setSetting(
        NSettings::NMessageWindow::smileSet, QStringLiteral("smiles.zyl"), NSettings::NMessageWindow::groupName);
    // Without a name the core takes the one in the settings and reaches the set already loaded
    // under it.
    EXPECT_EQ(world.gui->getSmileSet(), set);
}

// The smile-set name is a per-account setting too.
TEST_F(GuiCoreServicesTest, aSmileSetNameOutsideTheSmilesFolderGivesNoSet)
{
    // Both kinds of slash are tried, along with an absolute path that exists.
    for (QString const& name : { QStringLiteral("../outside"), QStringLiteral(".."), QStringLiteral("a/b"),
             QStringLiteral("a\\b"), folder(), QString() }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(world.gui->getSmileSet(name), nullptr);
    }
}
