/*
 * Drives the controls of the connection, common, security, sound, hot-key and contact-list pages
 * and checks what each stores, enables or shows. A test opens the window on one page through the
 * fixture and may then reach controls of other pages, as all of them are built together. Values
 * are read back either as shared, program-wide settings or through setting(), and choosing the
 * right reader is part of what is checked. One test builds its own world in order to leave the
 * anti-spam plug-in out.
 */
#include "fakes/settings_world.h"
#include "questionstable.h"
#include "settingcheckbox.h"
#include "settingcombobox.h"
#include "settinglineedit.h"
#include "settingradiobutton.h"
#include "settingshortcut.h"
#include "settingspinbox.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/logger/levels.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/localizationselector.h>
#include <zyl/settings/settingnames.h>
#include <zyl/settingswindow/settingsbasepage.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <algorithm>

namespace {

using namespace NSettings;

class SettingPagesTest : public testing::Test
{
protected:
    // Starts the window only if none is open, so a second call keeps the page and its state. The
    // check for the control is an EXPECT because an ASSERT would need a function returning void;
    // the name in its message tells which lookup failed.
    template <class T> T* open(SettingTabs a_page, char const* a_name)
    {
        if (!world.window())
            world.plugin->start(a_page, true);
        T* const control = world.control<T>(a_page, a_name);
        EXPECT_TRUE(control) << a_name;
        return control;
    }
    // The program-wide value; own() below reads the same kind of key through setting() instead.
    QVariant shared(QString const& a_key, QString const& a_group) const
    {
        return world.settings()->sharedSetting(a_key, a_group);
    }
    QVariant own(QString const& a_key, QString const& a_group) const
    {
        return world.settings()->setting(a_key, a_group);
    }

    SettingsWindowWorld world;
};

// The order of the names is the order of the states compared in the test: type, host, port,
// authentication, user name, password.
QList<QWidget*> connectionFields(SettingsWindowWorld const& a_world)
{
    QList<QWidget*> fields;
    for (char const* name : { "m_type", "m_host", "m_port", "m_auth", "m_userName", "m_passw" })
        fields.append(a_world.control<QWidget>(ConnectionSettingsTab, name));
    return fields;
}

QList<bool> enabledStates(QList<QWidget*> const& a_fields)
{
    QList<bool> states;
    for (QWidget* const field : a_fields)
        states.append(field->isEnabled());
    return states;
}

} // namespace

TEST_F(SettingPagesTest, TheConnectionPageKeepsTheFieldsThatDoNotApplyDisabled)
{
    auto* const useProxy = open<SettingCheckBox>(ConnectionSettingsTab, "m_useProxy");
    auto* const auth = world.control<SettingCheckBox>(ConnectionSettingsTab, "m_auth");
    QList<QWidget*> const fields = connectionFields(world);
    // With the proxy off by default nothing applies, not even the authentication box, which is the
    // fourth field.
    EXPECT_EQ((QList<bool> { false, false, false, false, false, false }), enabledStates(fields));
    EXPECT_EQ(QString(), world.control<SettingLineEdit>(ConnectionSettingsTab, "m_host")->text())
        << "no English placeholder for a host the user has not named";
    EXPECT_EQ(80, world.control<SettingSpinBox>(ConnectionSettingsTab, "m_port")->value());
    EXPECT_EQ((QStringList { "HTTP(S)", "SOCKS5" }), [&] {
        QStringList items;
        auto* const type = world.control<QComboBox>(ConnectionSettingsTab, "m_type");
        for (int index = 0; index < type->count(); ++index)
            items << type->itemText(index);
        return items;
    }());

    useProxy->click();
    EXPECT_EQ(QVariant(true), shared(NConnection::isProxyEnabled, NConnection::groupName));
    // The proxy switch frees the first four fields; user name and password wait for the
    // authentication box as well.
    EXPECT_EQ((QList<bool> { true, true, true, true, false, false }), enabledStates(fields));
    auth->click();
    EXPECT_EQ((QList<bool> { true, true, true, true, true, true }), enabledStates(fields));
    // Off again: all six, while authentication stays stored on.
    useProxy->click();
    EXPECT_EQ((QList<bool> { false, false, false, false, false, false }), enabledStates(fields));
    EXPECT_EQ(QVariant(true), shared(NConnection::isProxyAuthenticationEnabled, NConnection::groupName));
    // A change of the stored setting reaches the enabled states too.
    world.settings()->setSharedSetting(NConnection::isProxyEnabled, true, NConnection::groupName);
    EXPECT_EQ((QList<bool> { true, true, true, true, true, true }), enabledStates(fields));
}

TEST_F(SettingPagesTest, AClearedConnectionFieldStoresNothingAndThePortStepsBy655)
{
    auto* const host = open<SettingLineEdit>(ConnectionSettingsTab, "m_host");
    // The host field is disabled until the proxy is on, and a disabled widget takes no typed keys.
    world.control<SettingCheckBox>(ConnectionSettingsTab, "m_useProxy")->click();
    QTest::keyClicks(host, QStringLiteral("gate"));
    EXPECT_EQ(QVariant(QStringLiteral("gate")), shared(NConnection::proxyHost, NConnection::groupName));
    host->selectAll();
    // Deletes the whole selection at once. The field is then empty while the store still holds
    // "gate", so an empty text must not be written over the last host.
    QTest::keyClick(host, Qt::Key_Backspace);
    EXPECT_EQ(QString(), host->text());
    EXPECT_EQ(QVariant(QStringLiteral("gate")), shared(NConnection::proxyHost, NConnection::groupName));

    auto* const port = world.control<SettingSpinBox>(ConnectionSettingsTab, "m_port");
    EXPECT_EQ(0, port->minimum());
    EXPECT_EQ(65535, port->maximum());
    EXPECT_EQ(655, port->singleStep());
    port->stepUp();
    // One step from the default port: 80 + 655 = 735.
    EXPECT_EQ(735, port->value());
}

TEST_F(SettingPagesTest, TheProxyPasswordIsNeverShown)
{
    // Whether it is stored is the settings plug-in's matter: it keeps it only
    // sealed, and this world has no key to seal with.
    auto* const password = open<SettingLineEdit>(ConnectionSettingsTab, "m_passw");
    // Both switches are needed before the password field accepts keys.
    world.control<SettingCheckBox>(ConnectionSettingsTab, "m_useProxy")->click();
    world.control<SettingCheckBox>(ConnectionSettingsTab, "m_auth")->click();
    QTest::keyClicks(password, QStringLiteral("secret"));
    EXPECT_EQ(QLineEdit::Password, password->echoMode());
    // One mask character for each of the six letters of "secret". The character is taken from the
    // field's style, since styles differ in the one they use.
    EXPECT_EQ(QString(6, QChar(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter))),
        password->displayText());
}

TEST_F(SettingPagesTest, OnlyANewTranslationPostsTheRestartNotice)
{
    auto* const autoLogin = open<SettingCheckBox>(CommonSettingsTab, "m_autoLogin");
    autoLogin->click();
    EXPECT_EQ(QVariant(true), shared(NStartUp::autoLogin, NStartUp::groupName));
    // The notice is posted, not shown at once. Without this call the check for no warnings would
    // pass even if one were waiting.
    processPostedEvents();
    EXPECT_TRUE(world.gui->warnings.isEmpty());

    auto* const localization = world.control<LocalizationSelector>(CommonSettingsTab, "m_localization");
    int const german = localization->findData(QStringLiteral("de_DE"));
    // findData() gives -1 when the translation is not offered, and going on with that would clear
    // the selection instead of choosing German.
    ASSERT_GE(german, 0);
    localization->setCurrentIndex(german);
    processPostedEvents();
    // The whole list is compared, so a second notice for the same change would fail too.
    EXPECT_EQ((QList<QPair<QString, QString>> {
                  { "Внимание", "Необходимо после изменения локализации перезапустить программу" } }),
        world.gui->warnings);
    EXPECT_FALSE(world.control<QWidget>(CommonSettingsTab, "m_startOnOSStartup")->isVisibleTo(world.window()));
}

TEST_F(SettingPagesTest, TheSecurityPageAsksTheQuestionByDefaultWithOneEmptyRow)
{
    auto* const useQuestions = open<SettingCheckBox>(SecuritySettingsTab, "m_useQuestions");
    EXPECT_TRUE(useQuestions->isChecked());
    EXPECT_FALSE(world.control<SettingCheckBox>(SecuritySettingsTab, "m_fromContactList")->isChecked());
    auto* const questions = world.control<QuestionsTable>(SecuritySettingsTab, "m_questions");
    ASSERT_TRUE(questions);
    ASSERT_EQ(1, questions->rowCount());
    // Column 0 is left out of the check. In the others a cell without an item counts as empty,
    // just like one with an empty text.
    for (int column = 1; column < questions->columnCount(); ++column)
        EXPECT_TRUE(!questions->item(0, column) || questions->item(0, column)->text().isEmpty());
    // The box starts ticked from the registered default, so one click stores false.
    useQuestions->click();
    EXPECT_EQ(QVariant(false), own(NSecurity::useSecurityQuestion, NSecurity::groupName));
}

TEST(SettingPagesWithoutAntiSpam, TheWindowOpensAndTheSecurityPageKeepsItsTwoBoxes)
{
    SettingsWindowWorld world(false);
    // Discards what was logged while the world was built, so that the count below covers the
    // opening of the window alone.
    logRecords().take();
    world.plugin->start(SecuritySettingsTab, true);
    ASSERT_TRUE(world.window());
    EXPECT_EQ(SecuritySettingsTab, world.stack()->currentIndex());
    EXPECT_TRUE(world.control<SettingCheckBox>(SecuritySettingsTab, "m_fromContactList"));
    EXPECT_TRUE(world.control<SettingCheckBox>(SecuritySettingsTab, "m_useQuestions"));
    // The questions table is missing here, while the two boxes above do not need the plug-in.
    EXPECT_FALSE(world.control<QuestionsTable>(SecuritySettingsTab, "m_questions"));
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    // Counts just the warnings that carry the plug-in's name in quotes, so others do not disturb
    // the result. Exactly one is expected: none would hide the missing plug-in, and two would mean
    // it is reported repeatedly.
    EXPECT_EQ(1, std::count_if(warnings.begin(), warnings.end(), [](std::wstring const& a_text) {
        return a_text.find(L"\"antiSpam\"") != std::wstring::npos;
    }));
}

TEST_F(SettingPagesTest, TheSoundPagePlaysTheFirstEventForcedWhateverTheSwitchesSay)
{
    auto* const soundOff = open<SettingCheckBox>(SoundSettingsTab, "m_soundOff");
    QLayout* const events = world.control<QLayout>(SoundSettingsTab, "m_eventsLayout");
    ASSERT_TRUE(events);
    QStringList texts;
    // The boxes stand in the order of the sound core's event list and start ticked, because
    // registerEvents() gives each event the default true.
    for (int index = 0; index < events->count(); ++index) {
        auto* const box = qobject_cast<SettingCheckBox*>(events->itemAt(index)->widget());
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isChecked());
        texts << box->text();
    }
    EXPECT_EQ((QStringList { "Подключение к сети", "Отключение от сети", "Новое сообщение" }), texts);
    auto* const action = world.control<QComboBox>(SoundSettingsTab, "m_actionComboBox");
    EXPECT_EQ(3, action->count());
    EXPECT_EQ(texts.first(), action->currentText());

    soundOff->click();
    // One click on m_soundOff leaves true under the key "On".
    EXPECT_EQ(QVariant(true), shared(QStringLiteral("On"), NSound::groupName));
    world.control<QPushButton>(SoundSettingsTab, "m_playButton")->click();
    // "connect" is the identifier behind the first text of the combo box, which is still current.
    // The true beside it is the force flag, so the sound is requested although the switch was just
    // clicked.
    EXPECT_EQ((QList<QPair<QString, bool>> { { "connect", true } }), world.gui->sounds->played);

    // An event's own box is a program-wide setting.
    qobject_cast<SettingCheckBox*>(events->itemAt(2)->widget())->click();
    EXPECT_EQ(QVariant(false), shared(QStringLiteral("newmessage"), NSound::groupName));
}

TEST_F(SettingPagesTest, AHotKeyIsStoredTheMomentItIsPressed)
{
    auto* const send = open<SettingShortcut>(HotkeysSettingsTab, "m_sendMessage");
    QStringList shown;
    for (char const* name : { "m_sendMessage", "m_nextTab", "m_prevTab", "m_closeTab" })
        shown << world.control<SettingShortcut>(HotkeysSettingsTab, name)->text();
    // Shown in the order of the names above. Qt reports Shift+Tab as the key Backtab, hence the
    // third text.
    EXPECT_EQ((QStringList { "Ctrl+Return", "Ctrl+Tab", "Ctrl+Shift+Backtab", "Ctrl+F4" }), shown);

    // The key press alone has to store the combination; nothing confirms it and the window stays
    // open.
    QTest::keyClick(send, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QVariant(QStringLiteral("Ctrl+Shift+K")), own(NKeys::sendMessageKey, NKeys::groupName));
}

TEST_F(SettingPagesTest, TheCompactViewChosenOnTheContactListPageShowsOnTheCommonPage)
{
    auto* const compact = open<SettingRadioButton>(ContactListSettingsTab, "m_contactListCompact");
    EXPECT_TRUE(world.control<SettingRadioButton>(ContactListSettingsTab, "m_contactListFull")->isChecked());
    QStringList boxes;
    for (char const* name : { "m_showOfflines", "m_showGroups", "m_showEmptyGroups", "m_autoColumns" })
        EXPECT_TRUE(world.control<SettingCheckBox>(ContactListSettingsTab, name)->isChecked()) << name;
    auto* const columns = world.control<SettingSpinBox>(ContactListSettingsTab, "m_columnsCount");
    EXPECT_EQ(2, columns->value());
    EXPECT_EQ(10, columns->maximum());

    compact->click();
    // The view is stored as a number, and choosing the compact button gives 1.
    EXPECT_EQ(QVariant(1), own(NContactList::view, NContactList::groupName));
    // Both pages have radio buttons of the same names, so the page index decides which one is
    // looked up. The common page was not touched: its buttons must follow the stored setting.
    EXPECT_TRUE(world.control<SettingRadioButton>(CommonSettingsTab, "m_contactListCompact")->isChecked());
    EXPECT_FALSE(world.control<SettingRadioButton>(CommonSettingsTab, "m_contactListFull")->isChecked());
}
