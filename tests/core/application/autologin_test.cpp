// A start whose automatic login is refused at once still ends its start:
// the program logs that it runs and follows the proxy settings.
#include "fakes/running_application.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(AutoLoginRefused, TheStartEndsAndTheProxyFollowsItsSettings)
{
    CZylApplication* const application = runningApplication();
    ASSERT_TRUE(application);
    // What the login plug-in throws when the saved protocol is no longer loaded.
    runningGuiPlugins().loginRefusal = QStringLiteral("Протокол не указан");
    logRecords().take();

    QStringList calls;
    QString appliedHost;
    QTimer::singleShot(800, [&] {
        calls = runningGuiPlugins().take();
        if (Ptr<ISettingsPlugin> const settings = application->settings()) {
            using namespace NSettings::NConnection;
            settings->setSharedSetting(proxyHost, QStringLiteral("proxy.example"), groupName);
            settings->setSharedSetting(proxyPort, QStringLiteral("3128"), groupName);
            settings->setSharedSetting(isProxyEnabled, true, groupName);
        }
        appliedHost = QNetworkProxy::applicationProxy().hostName();
        application->quit();
    });
    EXPECT_EQ(application->exec(), 0);

    EXPECT_EQ(calls, QStringList { QStringLiteral("LoginPlugin: login true") });
    EXPECT_EQ(appliedHost, QStringLiteral("proxy.example"));
    std::vector<std::wstring> messages;
    for (CRecordingSink::Record const& record : logRecords().take())
        messages.push_back(record.message);
    EXPECT_NE(std::find(messages.begin(), messages.end(), std::wstring(L"application running")), messages.end());
}

} // namespace
