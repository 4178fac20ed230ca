/*
 * Builds a signed-on account with one named contact, 300, and gives tests a hold on its history
 * viewer. A test opens the viewer, picks actions from its menu, and reads the text, status and
 * progress from the viewer's child widgets. Calls that change something deliver events before they
 * return.
 */
#include "history_viewer_world.h"

#include "support/test_application.h"
#include <weftline/application/wall_clock.h>
#include <zyl/plugin/pluginnames.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTextBrowser>
#include <QToolButton>

HistoryViewerWorld::HistoryViewerWorld(QDateTime const& a_now)
{
    // Set before the sign-on, so that what reads the clock from there on sees a_now.
    timeSeam::setCurrentDateTime(a_now);
    service = _new_ptr(new CAuthorizingZylServer(world.kernel.core->pluginManager(), serviceScript));
    world.kernel.core->pluginManager()->addPlugin(service);
    world.signOn({ QStringLiteral("300") });
    world.lastConnection().account()->onContactUpdated(
        QStringLiteral("300"), { { QStringLiteral("caption"), QStringLiteral("Иван") } }, 0);
    settleEvents();
    CTestApplication::instance()->setNotificationHandler(world.kernel.application);
}

HistoryViewerWorld::~HistoryViewerWorld()
{
    // Undone in reverse order of the constructor, while world still exists.
    CTestApplication::instance()->setNotificationHandler(Ptr<IZylApplication>());
    world.kernel.core->pluginManager()->unregisterPlugin(service);
}

HistoryWidget* HistoryViewerWorld::open(QString const& a_uin)
{
    Ptr<IZylContact> const contact = world.zylContact(a_uin);
    world.window().openHistoryWidget(contact);
    deliverEvents();
    return world.window().historyOf(contact);
}

CFakeHistoryQuery& HistoryViewerWorld::lastQuery() const
{
    // A query must have been made already: last() on an empty list is undefined.
    return *world.history->queries.last();
}

void HistoryViewerWorld::choose(HistoryWidget* a_viewer, QString const& a_action) const
{
    // Matches the visible text; an unknown one triggers nothing.
    for (QAction* const action : a_viewer->findChild<QToolButton*>()->menu()->actions())
        if (action->text() == a_action)
            action->trigger();
    deliverEvents();
}

QString HistoryViewerWorld::shownText(HistoryWidget* a_viewer)
{
    return qobject_cast<QTextBrowser*>(a_viewer->view()->widget())->toPlainText();
}

QLabel* HistoryViewerWorld::statusLabel(HistoryWidget* a_viewer)
{
    // Direct children only, so labels inside nested widgets are not picked up.
    return a_viewer->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

QProgressBar* HistoryViewerWorld::progressBar(HistoryWidget* a_viewer)
{
    return a_viewer->findChild<QProgressBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void deliverEvents()
{
    // Handling one event may post another; the fixed count also ends if events keep coming.
    for (int round = 0; round < 8; ++round) {
        processPostedEvents();
        QCoreApplication::processEvents();
    }
}
