/*
 * Shows the start-up screen on a faked world, slides in the property panel of the "fake" protocol
 * and saves a picture of each stage. The pictures wait for a human eye, but the test also checks
 * by itself that the proxy password shows only as bullets. The password goes into the screen's
 * account settings first, and the panel has to reach its place before the second picture is taken.
 */
#include "fakes/screen_world.h"
#include "protocolitem.h"
#include "support/event_wait.h"
#include <weftline/application/time_seam.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settingswindow/accountpropertyeditor.h>
#include <zyl/startup/loginpropertyeditor.h>
#include <zyl/startup/startupwidget.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTest>

namespace {

QString const kScreenshotProxyPassword = QStringLiteral("pr0xy-secret");

// Pictures for a look by eye, left in the test's working folder.
void saveScreenshot(QWidget* a_window, QString const& a_name)
{
    // A failed save is reported without ending the test, so the checks on the mask still run.
    EXPECT_TRUE(a_window->grab().save(QDir::current().filePath(a_name)));
}

TEST(StartUpScreenshots, ScreenAndSlidInPanelWithTheProxyPasswordMasked)
{
    // Stands before the world and the screen so that the time scale holds from their making to
    // their end.
    timeSeam::CScopedScale fast { 0.01 };
    CScreenWorld world;
    auto* screen = new CStartUpWidget(world.gui, Ptr<ILoginPlugin>());
    screen->m_accountSettings.insert(NZylNetwork::accountProxyPass, Setting { kScreenshotProxyPassword, true });
    screen->setLogin(QStringLiteral("12-34"));
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    QCoreApplication::processEvents();
    saveScreenshot(screen, QStringLiteral("startup-screen.png"));

    auto* view = screen->findChild<QGraphicsView*>();
    CProtocolItem* button = nullptr;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* protocol = dynamic_cast<CProtocolItem*>(item);
            protocol && protocol->protocol()->signature() == "fake")
            button = protocol;
    ASSERT_TRUE(button);
    emit button->settingsClicked(button);
    CLoginPropertyEditor* panel = nullptr;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
            if (auto* found = qobject_cast<CLoginPropertyEditor*>(proxy->widget()))
                panel = found;
    ASSERT_TRUE(panel);
    panel->m_editor->expandAll();
    QGraphicsProxyWidget* panelItem = panel->graphicsProxyWidget();
    // The panel counts as slid in once its x is no longer negative; a picture taken earlier would
    // catch it part way.
    ASSERT_TRUE(eventWait::until([&] { return panelItem->x() >= 0; }));
    QCoreApplication::processEvents();
    saveScreenshot(screen, QStringLiteral("startup-panel.png"));

    QList<QTreeWidgetItem*> const rows
        = panel->m_editor->findItems(QStringLiteral("Пароль proxy "), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(rows.size(), 1);
    // One bullet for each character: the twelve-character password must show as twelve bullets.
    EXPECT_EQ(rows.first()->text(1), QString(kScreenshotProxyPassword.size(), QChar(0x2022)));
    // Goes through the whole tree, so the plain password may not turn up in the value column of
    // another row either.
    for (QTreeWidgetItemIterator it(panel->m_editor); *it; ++it)
        EXPECT_FALSE((*it)->text(1).contains(kScreenshotProxyPassword));
    delete screen;
}

} // namespace
