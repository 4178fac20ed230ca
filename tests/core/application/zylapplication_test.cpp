#include "fakes/running_application.h"
#include "support/recording_sink.h"
#include <zyl/application/iimagerepository.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/settings/isettingsplugin.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QNetworkProxy>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

// One run of the whole life: start 500 ms into the event loop, then quit.
TEST(ApplicationLife, startsInTheEventLoopShowsTheTrayAndQuits)
{
    CZylApplication* application = runningApplication();
    ASSERT_TRUE(application);
    ASSERT_TRUE(application->trayIcon());
    EXPECT_EQ(application->trayMenu()->actions().size(), 1);

    QStringList entries;
    QString toolTip;
    QImage menuPicture;
    bool visible = false;
    bool settingsThroughThePlugins = false;
    bool proxyFromTheSettings = false;
    logRecords().take();
    QTimer::singleShot(800, [&] {
        Ptr<ISettingsPlugin> const settings = application->settings();
        settingsThroughThePlugins
            = settings && application->zylCore() && settings == application->zylCore()->pluginManager()->settings();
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
        application->quit();
        application->quit();
    });
    EXPECT_EQ(application->exec(), 0);

    EXPECT_EQ(entries,
        (QStringList { QStringLiteral("Список контактов"), QStringLiteral("Статус"), QStringLiteral("-"),
            QStringLiteral("Настройки"), QStringLiteral("Вы&ход") }));
    EXPECT_EQ(toolTip, QStringLiteral("ZYL"));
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
    auto count
        = [&messages](std::wstring const& a_text) { return std::count(messages.begin(), messages.end(), a_text); };
    EXPECT_EQ(count(L"begin quit"), 2);
    EXPECT_EQ(count(L"Процесс выхода уже начат. Игнорируем"), 1);
    EXPECT_EQ(count(L"Заверешена работа всех компонентов приложения"), 1);
    EXPECT_EQ(count(L"[begin] plugin init cycle"), 2);
    EXPECT_EQ(count(L"[end] plugin init cycle"), 2);
    EXPECT_FALSE(application->zylCore());
    EXPECT_FALSE(application->trayIcon());
    EXPECT_FALSE(application->imageRepository());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("ZYL"));
}
