#include "blinktrayicon.h"
#include "fakes/guicore_world.h"
#include "messagepool/messagepool.h"
#include "requestfilter.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include "ui/popup/fakes/popup_fakes.h"
#include <weftline/defer/defer_base.h>
#include <weftline/notification/cnotify.h>
#include <weftline/notification/inotification_center.h>
#include <weftline/sequence/notification_interfaces.h>
#include <zyl/controls/workarea.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/popup/askpasswordpopup.h>
#include <zyl/popup/selectcontact.h>
#include <zyl/popup/warningpopup.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <cstdlib>

namespace {

// A protocol contact that notes the files offered to it.
class CRoutingSendingContact : public CFakeContact
{
public:
    CRoutingSendingContact(QString const& a_uin, QStringList* a_sent)
        : CFakeContact(a_uin, a_uin)
        , m_sent(a_sent)
    {
    }
    bool sendFiles(QStringList const& a_files) override
    {
        // Contact 300 given /tmp/a notes "300:/tmp/a"; with several files the paths follow the
        // colon, parted by commas.
        m_sent->append(uin() + QLatin1Char(':') + a_files.join(QLatin1Char(',')));
        return true;
    }

private:
    // Not owned: it points to the fixture's list, which all contacts made by personWith() share,
    // so one list tells both who was sent files and who was not.
    QStringList* m_sent;
};

// Only the caption varies; the message and icon are fixed, so a test can look for the same message
// text whatever the caption.
class CRoutingNotification : public INotification
{
public:
    explicit CRoutingNotification(QString const& a_caption)
        : m_caption(a_caption)
    {
    }

    QString message() const override { return QStringLiteral("Сообщение"); }
    QString caption() const override { return m_caption; }
    QString icon() const override { return QStringLiteral("error"); }

private:
    QString m_caption;
};

class GuiCoreRoutingTest : public testing::Test
{
protected:
    // With this rectangle the last pixel inside is (1279, 799), since QRect counts its right and
    // bottom edges as part of itself. The placement checks rest on it.
    GuiCoreRoutingTest() { NControls::setWorkArea(QRect(0, 0, 1280, 800)); }
    // Takes the fixed rectangle away again, so that it does not carry over into tests that run
    // later in the same process.
    ~GuiCoreRoutingTest() override { NControls::setWorkArea(std::nullopt); }

    Ptr<CFakeZylContact> personWith(QStringList const& a_uins)
    {
        Ptr<CFakeZylContact> const person = _new_ptr(new CFakeZylContact);
        for (QString const& uin : a_uins)
            person->contacts.append(_new_ptr<IContact>(new CRoutingSendingContact(uin, &sent)));
        return person;
    }

    GuiCoreWorld world;
    QStringList sent;
};

} // namespace

TEST_F(GuiCoreRoutingTest, registersTheFivePluginsInOrderAndTheRequestFilterWithThePool)
{
    // Compared as a list, so the order of registration counts and a sixth plugin would fail the
    // test too.
    EXPECT_EQ(world.plugins.made,
        (QStringList { NPluginNames::contactList, NPluginNames::messageWindow, NPluginNames::addContact,
            NPluginNames::loginPlugin, NPluginNames::settingsWindow }));
    for (QString const& name : world.plugins.made)
        EXPECT_TRUE(world.kernel.plugins()._plugin(name)) << name.toStdString();

    std::vector<Ptr<IZylMessageFilter>> const filters = world.kernel.core->_messagePool()->incomingFilters().snapshot();
    // Looked up by its class, not by position, since the pool may hold other filters. The
    // assertion after it keeps the end iterator from being dereferenced.
    auto const request = std::find_if(filters.begin(), filters.end(),
        [](Ptr<IZylMessageFilter> const& a_filter) { return dyn_cast<NGui::CRequestFilter>(a_filter); });
    ASSERT_NE(request, filters.end());
    EXPECT_EQ((*request)->priority(), 1000);
}

TEST_F(GuiCoreRoutingTest, theContactListNeedsAnActiveZylAccountElseTheLoginWindowOpens)
{
    world.gui->openContactList();
    EXPECT_EQ(world.plugins.take(), QStringList { QStringLiteral("LoginPlugin: login true") });

    world.kernel.manager().setActiveZylAccount(world.kernel.zylAccount);
    // Throws away whatever making the account active has logged, so that the last check sees the
    // effect of openContactList() alone.
    world.plugins.take();
    world.gui->openContactList();
    EXPECT_EQ(world.plugins.take(), QStringList { QStringLiteral("ContactList plugin: openContactList null") });
}

TEST_F(GuiCoreRoutingTest, windowRequestsReachThePluginOfTheirName)
{
    Ptr<CFakeZylContact> const person = personWith({ QStringLiteral("300") });
    world.gui->openMessageWindow(person);
    world.gui->openHistory(person);
    world.gui->openSettings(ConnectionSettingsTab, false);
    world.gui->openAddContact(QStringLiteral("123"));
    world.gui->contactListStartSync(QStringLiteral("Синхронизация"));
    world.gui->contactListStopSync();
    world.gui->alertMessageWindow();
    // One comparison for all seven requests: it fails as well if a request reaches a second plugin
    // or arrives out of order. The settings tab is logged as its enum number, 7, so renumbering
    // the tabs changes this line.
    EXPECT_EQ(world.plugins.take(),
        (QStringList { QStringLiteral("MessageWindowPlugin: openMessageWindow"),
            QStringLiteral("MessageWindowPlugin: openHistoryWidget"),
            QStringLiteral("settingsWindowPlugin: start 7 false"), QStringLiteral("AddContactPlugin: start"),
            QStringLiteral("ContactList plugin: startSync Синхронизация"),
            QStringLiteral("ContactList plugin: stopSync"), QStringLiteral("MessageWindowPlugin: alert") }));
}

TEST_F(GuiCoreRoutingTest, filesGoAtOnceToALoneContactElseToTheOneChosenInACentredPopup)
{
    world.gui->sendFilesTo(personWith({ QStringLiteral("300") }), { QStringLiteral("/tmp/a") });
    EXPECT_EQ(sent, QStringList { QStringLiteral("300:/tmp/a") });
    EXPECT_TRUE(world.shown<CSelectContact>().isEmpty());

    sent.clear();
    world.gui->sendFilesTo(personWith({ QStringLiteral("300"), QStringLiteral("400") }), { QStringLiteral("/tmp/b") });
    QList<CSelectContact*> open;
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (auto* const chooser = qobject_cast<CSelectContact*>(widget))
            open.append(chooser);
    }
    ASSERT_EQ(open.size(), 1);
    CSelectContact* const chooser = open.first();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(chooser->isVisible());
    // Centred on the work area; the frame may still settle by a pixel or two.
    QPoint const middle = chooser->frameGeometry().center();
    EXPECT_LE(std::abs(middle.x() - 639), 3) << middle.x();
    EXPECT_LE(std::abs(middle.y() - 399), 3) << middle.y();

    chooser->choiceBox()->setCurrentIndex(1);
    chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    settleGuiCoreEvents();
    EXPECT_EQ(sent, QStringList { QStringLiteral("400:/tmp/b") });
}

TEST_F(GuiCoreRoutingTest, aPasswordIsAskedOnlyForAnAccountOfTheActiveZylAccount)
{
    Ptr<NKernel::CAccount> const account = world.makeAccount(QStringLiteral("100"));
    Ptr<defer::defer_base> const outside = world.gui->askPassword(account);
    EXPECT_TRUE(outside->m_error);
    EXPECT_TRUE(world.shown<CAskPasswordPopup>().isEmpty());

    world.kernel.manager().setActiveZylAccount(world.kernel.zylAccount);
    emit world.kernel.core->invalideAccountPassword(account);
    EXPECT_EQ(world.shown<CAskPasswordPopup>().size(), 1);
}

TEST_F(GuiCoreRoutingTest, addingAnAccountWarnsFirstThenOpensAnEmptyLoginWindow)
{
    world.gui->addAccount();
    QList<CWarningPopup*> const warnings = world.shown<CWarningPopup>();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first()->id().contains(QStringLiteral("Информация")));
    EXPECT_EQ(world.plugins.take(), QStringList { QStringLiteral("LoginPlugin: login false") });
}

// The "@error@" of a caption, as the history's damaged base posts it, is
// shown as the word for error.
TEST_F(GuiCoreRoutingTest, aNotificationOfAnyPhaseBecomesAWarningWithItsCaption)
{
    struct Case
    {
        char const* caption;
        char const* shown;
    } const cases[] = {
        { "Заголовок", "Заголовок" },
        { "@error@", "Ошибка" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.caption);
        CRoutingNotification const notice(QString::fromUtf8(c.caption));
        world.gui->handleNotification(&notice, NewExceptionPhase);
        QList<CWarningPopup*> const warnings = world.shown<CWarningPopup>();
        ASSERT_EQ(warnings.size(), 1);
        QString const id = warnings.first()->id();
        EXPECT_TRUE(id.contains(QString::fromUtf8(c.shown))) << id.toStdString();
        EXPECT_FALSE(id.contains(QStringLiteral("@error@"))) << id.toStdString();
        EXPECT_TRUE(id.contains(QStringLiteral("Сообщение")));
        warnings.first()->close();
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(GuiCoreRoutingTest, aWithdrawnWarningClosesAndTheOthersStay)
{
    world.gui->popupWarning(QStringLiteral("Ошибка"), QStringLiteral("первая"));
    world.gui->popupWarning(QStringLiteral("Ошибка"), QStringLiteral("вторая"));
    ASSERT_EQ(world.shown<CWarningPopup>().size(), 2);
    world.gui->withdrawWarning(QStringLiteral("Ошибка"), QStringLiteral("первая"));
    world.gui->withdrawWarning(QStringLiteral("Другое"), QStringLiteral("вторая"));
    QCoreApplication::sendPostedEvents();
    QList<CWarningPopup*> const left = world.shown<CWarningPopup>();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first()->id().contains(QStringLiteral("вторая")));
}

// After an outage one account's warnings would stack up: each takes the
// place of the one before; another account's, and plain ones, stay.
TEST_F(GuiCoreRoutingTest, oneAccountsWarningsReplaceEachOtherAndOthersStay)
{
    QString const icq = notification::aboutAccount(QStringLiteral("ICQ"), QStringLiteral("100100"));
    QString const aim = notification::aboutAccount(QStringLiteral("AIM"), QStringLiteral("zyldemo"));
    world.gui->popupWarningAbout(icq, QStringLiteral("Ошибка"), QStringLiteral("связь прервалась"));
    world.gui->popupWarningAbout(aim, QStringLiteral("Ошибка"), QStringLiteral("связь прервалась у AIM"));
    world.gui->popupWarning(QStringLiteral("Информация"), QStringLiteral("просто так"));
    world.gui->popupWarningAbout(icq, QStringLiteral("Подключение"), QStringLiteral("не в сети"));
    world.gui->popupWarningAbout(icq, QStringLiteral("Ошибка"), QStringLiteral("не доставлено"));
    QCoreApplication::sendPostedEvents();
    QStringList ids;
    for (CWarningPopup const* const warning : world.shown<CWarningPopup>())
        ids << warning->id();
    EXPECT_EQ(ids,
        (QStringList { QStringLiteral("msgWarningОшибка: связь прервалась у AIM"),
            QStringLiteral("msgWarningИнформация: просто так"), QStringLiteral("msgWarningОшибка: не доставлено") }));
}

// A modal dialog (the folder chooser of a file offer) keeps its buttons:
// the pop-ups over it stand aside while it is open and come back after.
TEST_F(GuiCoreRoutingTest, popupsStandAsideForAModalDialog)
{
    world.gui->popupWarning(QStringLiteral("Ошибка"), QStringLiteral("первая"));
    QList<CWarningPopup*> const warnings = world.shown<CWarningPopup>();
    ASSERT_EQ(warnings.size(), 1);
    QPoint const home = warnings.first()->frameGeometry().topLeft();
    QDialog dialog;
    dialog.setModal(true);
    dialog.setGeometry(QRect(home - QPoint(100, 100), QSize(600, 400)));
    dialog.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(warnings.first()->frameGeometry().intersects(dialog.frameGeometry()))
        << warnings.first()->frameGeometry().y();
    dialog.hide();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(warnings.first()->frameGeometry().bottomRight(), QPoint(1279, 799)) << "in the corner again";
}

TEST_F(GuiCoreRoutingTest, theLoginWindowsNewUinIsRelayedOnceHoweverOftenItOpens)
{
    QSignalSpy relayed(world.gui.get(), SIGNAL(newUinRegistered()));
    // Opened twice on purpose: if each opening connected the relay anew, one signal from the
    // plugin would be counted twice.
    world.gui->login();
    world.gui->login();
    EXPECT_EQ(world.plugins.take(),
        (QStringList { QStringLiteral("LoginPlugin: login true"), QStringLiteral("LoginPlugin: login true") }));
    // The signal is raised by name through the plugin's QObject, as a real login window would
    // announce a new uin, so the test needs no fake's type.
    QObject* const login = world.kernel.plugins()._plugin(NPluginNames::loginPlugin)->getQObject();
    ASSERT_TRUE(QMetaObject::invokeMethod(login, "newUinRegistered"));
    EXPECT_EQ(relayed.count(), 1);
}

TEST_F(GuiCoreRoutingTest, reopeningHidesAnActiveContactListElseOpensIt)
{
    world.plugins.contactListActive = true;
    world.gui->applicationrReActivate();
    EXPECT_EQ(world.plugins.take(), QStringList { QStringLiteral("ContactList plugin: hide") });

    // No Zyl account is active in this test, so opening the contact list leads to the login
    // window, as it does for openContactList().
    world.plugins.contactListActive = false;
    world.gui->applicationrReActivate();
    EXPECT_EQ(world.plugins.take(), QStringList { QStringLiteral("LoginPlugin: login true") });
}

TEST_F(GuiCoreRoutingTest, aClickOnTheBlinkingIconWithoutASenderOpensNothing)
{
    // The tray signal is emitted directly, with no message before it, so there is no sender whose
    // window could open.
    emit world.gui->blinkIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(world.plugins.take().isEmpty());
}
