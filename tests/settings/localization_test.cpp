/*
 * Checks how translation modules are listed, loaded and installed, and how a stored language
 * choice reaches the plug-in and the selector widget. Some tests drive CTranslations directly on
 * prepared folders, through a fixture that takes the loaded translators out again. The others
 * start a settings plug-in on a fake world that is given those folders. The stored choice takes
 * effect in init(), so the test that needs one writes the settings file before that call.
 * Translators and the default locale belong to the whole process, so what one test leaves behind
 * can reach the next.
 */
#include "fakes/pluginworld.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "translations.h"
#include <weftline/logger/levels.h>
#include <zyl/settings/localizationselector.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

namespace {

using namespace NSettings;

QString folder(char const* a_name)
{
    return QStringLiteral(ZYL_TEST_TRANSLATIONS) + QLatin1String(a_name) + QLatin1Char('/');
}

// Installed translators stay for the process; tests take theirs out again.
class LocalizationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // This reaches the translators that load() returned. Modules pulled in as their
        // requirements are not in the list and stay installed.
        for (QTranslator* translator : m_installed) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    // Gives back the name reported for the loaded module, empty when none was found. A translator
    // that came with it passes to the fixture, which deletes it in TearDown().
    QString load(QStringList const& a_folders, QString const& a_name)
    {
        QPair<QTranslator*, QString> const loaded = CTranslations(a_folders).load(a_name, QStringList());
        if (loaded.first)
            m_installed.append(loaded.first);
        return loaded.second;
    }

    QList<QTranslator*> m_installed;
};

TEST_F(LocalizationTest, ListsModulesByName)
{
    // The checks below use fixed indexes, so they rely on the order by name: 0 is de_DE, 1 is
    // en_US, 2 is ru_RU.
    QList<Localization> const modules = CTranslations({ folder("list") }).available();
    QStringList names;
    for (Localization const& module : modules)
        names.append(module.name);
    EXPECT_EQ(names, (QStringList { "de_DE", "en_US", "ru_RU" }));
    EXPECT_EQ(modules[0].localName, QStringLiteral("Deutsch"));
    EXPECT_EQ(modules[2].internationalName, QStringLiteral("Russian"));
    EXPECT_EQ(modules[1].description, QStringLiteral("module en_US"));
    EXPECT_TRUE(CTranslations({ folder("missing") }).available().isEmpty());
}

TEST_F(LocalizationTest, FindsModulesExactlyOrByQtLookUp)
{
    EXPECT_EQ(load({ folder("short") }, "ru_RU"), QStringLiteral("ru_RU")) << "ru_RU falls back to ru.qm";
    EXPECT_EQ(QCoreApplication::translate("", localName), QStringLiteral("Русский"));
    // The missing folder is passed over and the next one searched. A name that already ends in .qm
    // is accepted and handed back unchanged.
    EXPECT_EQ(load({ folder("missing"), folder("list") }, "en_US.qm"), QStringLiteral("en_US.qm"));
    EXPECT_EQ(load({ folder("list") }, "fr_FR"), QString());
}

TEST_F(LocalizationTest, RequirementsInstallFirstAndCyclesStop)
{
    // Drops records left by earlier tests, so that the list below holds just what this load logs.
    logRecords().take();
    EXPECT_EQ(load({ folder("chain") }, "A"), QStringLiteral("A"));
    std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
    EXPECT_EQ(errors, std::vector<std::wstring> { L"cycle localization modules" });
    EXPECT_EQ(QCoreApplication::translate("", localName), QStringLiteral("A")) << "A is consulted first";
    // Qt asks the translator installed last before the older ones, so A hides the text of C until
    // it is taken out. TearDown() removes A a second time, which Qt merely answers with false.
    QCoreApplication::removeTranslator(m_installed.first());
    EXPECT_EQ(QCoreApplication::translate("", localName), QStringLiteral("C"));
    // B and C are installed too, for the life of the process.
}

TEST(PluginLocalizationTest, StoredChoiceDecidesAtStart)
{
    CPluginWorld world({ folder("short") });
    QFile file(world.core->storage + localSettingFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<settings><group name=\"localization\"><setting><name>translation</name>"
               "<value><string>ru_RU</string></value></setting></group></settings>");
    file.close();
    // Starting from the C locale, the Russian found below can come only from init().
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(world.plugin->init());
    EXPECT_EQ(world.plugin->currentLocal(), QStringLiteral("ru_RU"));
    // Qt's dates and sizes, as the file dialog lists them, in the
    // program's language whatever the terminal's locale.
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    // The default locale is shared by the process, and later tests would otherwise format in
    // Russian.
    QLocale::setDefault(QLocale::c());

    world.plugin->setCurrentLocal("de_DE");
    EXPECT_EQ(world.plugin->currentLocal(), QStringLiteral("ru_RU")) << "a new choice waits for the next start";
    // The choice is stored as a shared setting at once, while currentLocal() goes on naming the
    // module that was loaded at the start.
    EXPECT_EQ(world.plugin->sharedSetting(NLocalization::locale, NLocalization::groupName), QVariant("de_DE"));
}

TEST(PluginLocalizationTest, NothingLoadableLeavesTheSourceTexts)
{
    CPluginWorld world({ folder("missing") });
    ASSERT_TRUE(world.plugin->init());
    EXPECT_TRUE(world.plugin->currentLocal().isEmpty());
}

} // namespace

namespace {

TEST(LocalizationSelectorTest, ListsSystemEntryThenModulesAndStoresAChoice)
{
    CPluginWorld world({ folder("list") });
    ASSERT_TRUE(world.plugin->init());
    ASSERT_EQ(world.plugin->currentLocal(), QStringLiteral("ru_RU")) << "the default module";

    LocalizationSelector selector(world.plugin, nullptr);
    QStringList texts;
    for (int i = 0; i < selector.count(); ++i)
        texts.append(selector.itemText(i));
    EXPECT_EQ(texts,
        (QStringList { "Системные настройки", "", "Русский (Russian) *", "English (English)", "Deutsch (German)" }));
    // Row 0 is the system entry and row 1 has no text, so the modules begin at row 2. The star
    // marks the module in use.
    EXPECT_EQ(selector.currentIndex(), 2);
    EXPECT_EQ(selector.itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("module ru_RU\nтекущий язык"));

    // Row 4 is the German module: the row leads to the module's name, not to the text shown.
    selector.setCurrentIndex(4);
    EXPECT_EQ(world.plugin->sharedSetting(NLocalization::locale, NLocalization::groupName), QVariant("de_DE"));
    selector.setCurrentIndex(0);
    EXPECT_EQ(world.plugin->sharedSetting(NLocalization::locale, NLocalization::groupName), QVariant(""));
    // The exception is thrown as a pointer, so a handler that catches std::runtime_error by
    // reference would miss it.
    EXPECT_THROW(selector.init(world.plugin), std::runtime_error*);
}

TEST(LocalizationSelectorTest, WithoutModulesOnlyTheMarkedSystemEntry)
{
    CPluginWorld world({ folder("missing") });
    ASSERT_TRUE(world.plugin->init());
    LocalizationSelector selector(world.plugin, nullptr);
    // The empty row goes too when there are no modules to set apart, and the star moves to the
    // system entry.
    ASSERT_EQ(selector.count(), 1);
    EXPECT_EQ(selector.itemText(0), QStringLiteral("Системные настройки *"));
}

} // namespace
