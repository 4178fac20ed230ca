/*
 * Runs the application once inside exec(), driven by two nested polls that are armed beforehand:
 * the first waits for the tray menu to fill, the second for the warning pop-up, and the second
 * one's action quits. The callbacks store what they see in locals of the test, because the core,
 * the tray icon and the image repository are gone after quitting. The checks follow once exec()
 * has returned, the last of them on the log records gathered during the run.
 */
#include "fakes/running_application.h"
#include "messagepool/messagepool.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/notification/notification_event.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/controls/workarea.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccountfactory.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/kernel/izylmessagefilter.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/popup/warningpopup.h>
#include <zyl/settings/isettingsplugin.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QNetworkProxy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

QStringList const kLifeGuiPlugins { NPluginNames::contactList, NPluginNames::messageWindow, NPluginNames::addContact,
    NPluginNames::loginPlugin, NPluginNames::settingsWindow };

// Returns the first visible warning among the top-level widgets, or null; one that exists but is
// hidden does not count.
CWarningPopup* lifeWarningShown()
{
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (auto* const popup = qobject_cast<CWarningPopup*>(widget); popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

// Runs a_action once a_ready holds, looked at every 20 ms, or after a
// minute all the same: a busy machine starts the program, and shows its
// pop-up, later than an idle one.
void whenReady(std::function<bool()> const& a_ready, std::function<void()> const& a_action)
{
    auto* const poll = new QTimer;
    // Shared, because the lambda outlives this call: whenReady() returns before the first tick.
    // The two functions are copied into the lambda for the same reason.
    auto const since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(poll, &QTimer::timeout, [poll, since, a_ready, a_action] {
        // After 60000 ms the action runs although a_ready still says no, so an action has to cope
        // with the awaited thing being absent. Without the limit a failed start would leave exec()
        // running for good.
        if (!a_ready() && since->elapsed() < 60000)
            return;
        // Stopped before the action, so that an action which processes events is not entered a
        // second time.
        poll->stop();
        // Not a plain delete: the timer is still emitting, and its connection owns this lambda
        // with the a_action called next.
        poll->deleteLater();
        a_action();
    });
    poll->start(20);
}

} // namespace

// One run of the whole life: start 500 ms into the event loop, then quit.
TEST(ApplicationLife, startsInTheEventLoopShowsTheTrayAndQuits)
{
    // The offscreen screen is 800 x 600: give it the X server's work area.
    bool const offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (offscreen)
        NControls::setWorkArea(QRect(0, 0, 1280, 1024));
    CZylApplication* application = runningApplication();
    ASSERT_TRUE(application);
    ASSERT_TRUE(application->trayIcon());
    // A single entry before the start is what lets the poll below take a second one as the sign
    // that the application has started.
    EXPECT_EQ(application->trayMenu()->actions().size(), 1);

    QStringList entries;
    QString toolTip;
    QImage menuPicture;
    bool visible = false;
    bool settingsThroughThePlugins = false;
    bool proxyFromTheSettings = false;
    QStringList guiPlugins;
    QStringList guiCalls;
    int requestFilters = 0;
    QPoint warningAt;
    QImage warningPicture;
    QString activeToolTip;
    // Empties the sink, so that the messages counted after exec() belong to this run.
    logRecords().take();
    // Once started: the tray's menu is complete.
    whenReady([&] { return application->trayMenu()->actions().size() > 1; },
        [&] {
            Ptr<IPluginManager> const manager = application->zylCore()->pluginManager();
            // A plug-in that the manager does not know leaves an empty string in its place, so the
            // comparison with kLifeGuiPlugins shows which one is missing.
            for (QString const& name : runningGuiPlugins().made)
                guiPlugins.append(manager->_plugin(name) ? name : QString());
            auto* const pool = dynamic_cast<NKernel::CMessagePool*>(application->zylCore()->messagePool().get());
            // The filter with priority 1000 must be registered exactly once; a second registration
            // would make the count 2.
            for (Ptr<IZylMessageFilter> const& filter : pool->incomingFilters().snapshot())
                requestFilters += filter->priority() == 1000 ? 1 : 0;
            for (QAction* entry : application->trayMenu()->actions()) {
                if (entry->text() == QStringLiteral("Настройки"))
                    entry->trigger();
            }
            // Taken right after the settings entry was triggered, so the list holds the login made
            // at the start followed by the opening of the settings window.
            guiCalls = runningGuiPlugins().take();
            notification::post(QStringLiteral("текст"), QStringLiteral("Заголовок"));
            // Once the pop-up shows.
            whenReady([] { return lifeWarningShown() != nullptr; },
                [&] {
                    // Looked up again, since the poll also ends by its time limit. Without a
                    // pop-up warningPicture stays null and the test fails below rather than
                    // crashing here.
                    if (CWarningPopup* const warning = lifeWarningShown()) {
                        warningAt = warning->pos();
                        // What the user sees: kept beside the test for a look.
                        warningPicture = warning->grab().toImage();
                        warningPicture.save(QStringLiteral("warning.png"));
                    }
                    Ptr<ISettingsPlugin> const settings = application->settings();
                    settingsThroughThePlugins = settings && application->zylCore()
                        && settings == application->zylCore()->pluginManager()->settings();
                    proxyFromTheSettings = settings && QNetworkProxy::applicationProxy() == settings->proxyInfo();
                    for (QAction* entry : application->trayMenu()->actions())
                        entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
                    toolTip = application->trayIcon()->toolTip();
                    // What the user sees when the menu opens: kept beside the test for a look.
                    application->trayMenu()->popup(QPoint(20, 20));
                    menuPicture = application->trayMenu()->grab().toImage();
                    menuPicture.save(QStringLiteral("traymenu.png"));
                    application->trayMenu()->hide();
                    visible = application->trayIcon()->isVisible();
                    // An active Zyl account not yet connected: the tray says so.
                    Ptr<IAccountManager> const accounts = application->zylCore()->accountManager();
                    Ptr<IZylAccount> const zylAccount = accounts->zylAccountFactory()->create(QStringLiteral("tray"));
                    accounts->setActiveZylAccount(zylAccount);
                    // The plain tool tip was read before the account became active; after this
                    // call it has to name the status as well.
                    application->changeIcon();
                    activeToolTip = application->trayIcon()->toolTip();
                    application->quit();
                    // Called again while the first quit is under way, to show that it is ignored.
                    application->quit();
                });
        });
    // The callbacks refer to the locals above, which therefore have to live until exec() returns.
    EXPECT_EQ(application->exec(), 0);
    // What fails from now on is not told as an error.
    EXPECT_TRUE(quitting::hasBegun(*application));
    if (offscreen)
        NControls::setWorkArea(std::nullopt);

    EXPECT_EQ(guiPlugins, kLifeGuiPlugins);
    EXPECT_EQ(requestFilters, 1);
    EXPECT_EQ(guiCalls,
        (QStringList {
            QStringLiteral("LoginPlugin: login true"), QStringLiteral("settingsWindowPlugin: start 7 false") }));
    // In a work area of 1280 x 1024 this position leaves 300 pixels to the right edge and 150 to
    // the bottom one.
    EXPECT_EQ(warningAt, QPoint(980, 874));
    EXPECT_FALSE(warningPicture.isNull());

    EXPECT_EQ(entries,
        (QStringList { QStringLiteral("Список контактов"), QStringLiteral("Статус"), QStringLiteral("-"),
            QStringLiteral("Настройки"), QStringLiteral("Вы&ход") }));
    EXPECT_EQ(toolTip, QStringLiteral("ZYL"));
    EXPECT_EQ(activeToolTip, QStringLiteral("ZYL: Не в сети")) << "the tool tip names the status";
    EXPECT_TRUE(visible);
    EXPECT_TRUE(settingsThroughThePlugins);
    EXPECT_TRUE(proxyFromTheSettings);
    ASSERT_FALSE(menuPicture.isNull());
    // Five rows, the separator thinner than an entry.
    EXPECT_GT(menuPicture.height(), 4 * QFontMetrics(QApplication::font()).height());
    EXPECT_EQ(application->trayMenu()->stripeWidth(), 0);

    // The second quit() is only noted.
    std::vector<std::wstring> messages;
    for (auto const& record : logRecords().take())
        messages.push_back(record.message);
    // The GUI plug-ins are registered before the first init cycle runs them.
    auto const firstCycle = std::find(messages.begin(), messages.end(), std::wstring(L"[begin] plugin init cycle"));
    // Searched from the begin message onwards, so it is the end of that same cycle. If no cycle
    // was logged, both iterators are messages.end(), the range is empty and the checks below fail.
    auto const firstCycleEnd = std::find(firstCycle, messages.end(), std::wstring(L"[end] plugin init cycle"));
    for (QString const& name : kLifeGuiPlugins) {
        std::wstring const staged = L"recording GUI plug-in staged init: " + name.toStdWString();
        EXPECT_NE(std::find(firstCycle, firstCycleEnd, staged), firstCycleEnd) << name.toStdString();
    }
    auto count
        = [&messages](std::wstring const& a_text) { return std::count(messages.begin(), messages.end(), a_text); };
    // Both calls log their beginning, but one is ignored and the shutdown completes a single time.
    EXPECT_EQ(count(L"begin quit"), 2);
    EXPECT_EQ(count(L"Процесс выхода уже начат. Игнорируем"), 1);
    EXPECT_EQ(count(L"Заверешена работа всех компонентов приложения"), 1);
    EXPECT_EQ(count(L"[begin] plugin init cycle"), 2);
    EXPECT_EQ(count(L"[end] plugin init cycle"), 2);
    // The application object itself outlives the quit; what it held is released, so these getters
    // give null.
    EXPECT_FALSE(application->zylCore());
    EXPECT_FALSE(application->trayIcon());
    EXPECT_FALSE(application->imageRepository());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("ZYL"));
}
