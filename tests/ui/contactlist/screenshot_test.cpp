/*
 * Shows a small contact list in a real window, waits for its animations to end, saves a grab of
 * the view as a PNG and checks the colour of three spots in it. The model, the view and the sync
 * panel all work on the scene of one CContactListWorld, which is declared first and so outlives
 * them. The order of steps matters: the colours are sampled only after both time lines have
 * stopped.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "graphicsitems/syncitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QTest>
#include <QTimeLine>

namespace {

using NContactList::CModel;
using NContactList::CZylContactGraphicsItem;
using NContactList::CZylContactItem;

// The cast result is used unchecked, so the contact must already have its item in the model.
CZylContactGraphicsItem* screenshotGraphics(CModel const& a_model, CListZylContact* a_zylContact)
{
    return qobject_cast<CZylContactItem*>(a_model.item(Ptr<IZylContact>(a_zylContact)))->zylContactGraphicsItem();
}

// The contact list on a real X server: a collapsed group, an open one with
// merged contacts in the full form, one in the brief form, one open over
// two protocol contacts, a selected entry and the sync panel slid in.
TEST(ContactListScreenshotTest, TheListWithItsPanelIsDrawnOnARealScreen)
{
    CContactListWorld world;
    world.useSettings();
    CListGroup* const work = world.addGroup(QStringLiteral("Работа"));
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    world.addZylContact(QStringLiteral("Коллега"), ContactStatus::Online, { work });
    world.addZylContact(QStringLiteral("Анна Иванова"), ContactStatus::Online, { friends }, { "100002" });
    CListZylContact* const boris
        = world.addZylContact(QStringLiteral("Борис"), ContactStatus::Away, { friends }, { "100003" });
    CListZylContact* const vera
        = world.addZylContact(QStringLiteral("Вера"), ContactStatus::Online, { friends }, { "100004", "vera@mail.ru" });
    CListZylContact* const gleb
        = world.addZylContact(QStringLiteral("Глеб"), ContactStatus::Offline, { friends }, { "100005" });

    QGraphicsView view(&world.scene);
    view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // A QGraphicsView centres a scene smaller than itself by default; this pins the list to the
    // top left corner.
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.resize(300, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    model->setExpanded(model->item(Ptr<IZylContactGroup>(friends)), true);
    model->setExpanded(model->item(Ptr<IZylContact>(vera)), true);
    CContactListWorld::processQueuedSignals();
    model->runDeferredPass();
    screenshotGraphics(*model, boris)->toBrief();
    model->arrange();
    // Runs the event loop until the time line stops, and fails the test if it doesn't within the
    // timeout.
    QTRY_COMPARE(model->timeLine()->state(), QTimeLine::NotRunning);
    screenshotGraphics(*model, gleb)->setSelected(true);

    // Lives on the stack although it is in the scene: it is destroyed before the world and takes
    // itself out of the scene.
    CSyncItem sync(QStringLiteral(ZYL_CONTACTLIST_IMAGES "loader.svg"), &world.scene, nullptr);
    sync.start(QStringLiteral("Синхронизация контакт-листа"));
    QTRY_COMPARE(sync.timeLine()->state(), QTimeLine::NotRunning);
    QApplication::processEvents();

    QImage const shot = view.grab().toImage();
    EXPECT_TRUE(shot.save(QDir::current().filePath(QStringLiteral("contactlist-window.png"))));

    CZylContactGraphicsItem* const selected = screenshotGraphics(*model, gleb);
    // The point is given in the item's own coordinates, so the check does not depend on which row
    // the contact ends up in.
    QPoint const fill = view.mapFromScene(selected->mapToScene(QPointF(150, 40)));
    EXPECT_EQ(QColor(shot.pixel(fill)), QColor(255, 229, 209)) << "the selection";
    QGraphicsRectItem const* const bar = screenshotGraphics(*model, vera)->statusItem();
    QPoint const start = view.mapFromScene(bar->mapToScene(QPointF(1, 20)));
    QColor const barStart(shot.pixel(start));
    // The tolerance of 12 accepts a red from 114 to 138.
    EXPECT_NEAR(barStart.red(), 126, 12) << "the gradient starts in the status colour";
    EXPECT_NEAR(barStart.green(), 202, 12);
    EXPECT_NEAR(barStart.blue(), 90, 12);
    QPoint const panel = view.mapFromScene(sync.mapToScene(QPointF(250, 3)));
    QColor const panelColour(shot.pixel(panel));
    EXPECT_NEAR(panelColour.red(), 245, 2) << "the panel";
    EXPECT_NEAR(panelColour.green(), 245, 2);
    EXPECT_NEAR(panelColour.blue(), 245, 2);
}

} // namespace
