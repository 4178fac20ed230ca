#include "ui/contactlist/fakes/contactlist_world.h"

#include "graphicsitems/zylcontactgraphicsitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QScrollBar>

#include <memory>

namespace {

using NContactList::CModel;
using NContactList::CZylContactItem;

constexpr int kWindowGroups = 4;
constexpr int kWindowViewWidth = 300;
constexpr int kWindowViewHeight = 600;

// A long list in open groups under a view of a few dozen entries.
class SceneWindowTest : public ::testing::Test
{
protected:
    void build(int a_contacts)
    {
        view = std::make_unique<QGraphicsView>(&world.scene);
        view->resize(kWindowViewWidth, kWindowViewHeight);
        view->show();
        QCoreApplication::processEvents();
        for (int g = 0; g < kWindowGroups; ++g) {
            CListGroup* const group = world.addGroup(QStringLiteral("Группа %1").arg(g));
            group->setPropertyValue(QStringLiteral("expanded"), true, CModel::kViewProperties);
            for (int c = g; c < a_contacts; c += kWindowGroups) {
                contacts.append(world.addZylContact(QStringLiteral("Контакт %1").arg(c, 5, 10, QLatin1Char('0')),
                    c % 2 ? ContactStatus::Online : ContactStatus::Away, { group }));
                contacts.last()->m_avatar = QStringLiteral("avatar%1").arg(c);
            }
        }
        model = world.makeModel();
        model->setGroupsVisible(1);
        model->runDeferredPass();
    }

    CZylContactItem* entry(CListZylContact* a_contact) const
    {
        return qobject_cast<CZylContactItem*>(model->item(Ptr<IZylContact>(a_contact)));
    }

    // The entry drawn last in the list: the last one of the last group.
    CListZylContact* lastShown() const
    {
        CListZylContact* last = contacts.first();
        for (CListZylContact* const contact : contacts)
            if (entry(contact)->graphicsItem()->y() > entry(last)->graphicsItem()->y())
                last = contact;
        return last;
    }

    void scrollToEnd() const
    {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }

    CContactListWorld world;
    std::unique_ptr<QGraphicsView> view;
    QList<CListZylContact*> contacts;
    std::unique_ptr<CModel> model;
};

TEST_F(SceneWindowTest, TenThousandContactsPutOnlyTheEntriesNearTheViewIntoTheScene)
{
    build(10000);
    EXPECT_GE(model->registeredObjectsCount(), 10000 + kWindowGroups) << "the tree keeps every contact";
    int shownInScene = 0;
    for (CListZylContact* const contact : contacts) {
        CZylContactItem* const item = entry(contact);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isVisible()) << "a parked entry is still shown in the list";
        shownInScene += item->graphicsItem()->scene() ? 1 : 0;
    }
    EXPECT_GT(shownInScene, 0);
    EXPECT_LT(shownInScene, 200);
    EXPECT_LT(world.scene.items().size(), 1000);
    EXPECT_GE(world.scene.sceneRect().height(), model->totalHeight()) << "the scene is as tall as all the rows";
}

// A parked entry makes its status bar and presence picture only when it
// enters the scene: of thousands, the view shows a few dozen.
TEST_F(SceneWindowTest, ParkedEntriesMakeTheirGraphicsItemsOnlyWhenTheyEnterTheScene)
{
    build(10000);
    int graphicsItems = 0;
    for (CListZylContact* const contact : contacts)
        graphicsItems += 1 + int(entry(contact)->graphicsItem()->childItems().size());
    EXPECT_LT(graphicsItems, 2 * 10000 + 1000) << "an entry far from the view holds its caption alone";

    CListZylContact* const last = lastShown();
    NContactList::CZylContactGraphicsItem* const graphics = entry(last)->zylContactGraphicsItem();
    ASSERT_FALSE(graphics->hasSceneItems());
    QColor const status = world.gui->colorByStatus(last->m_status);
    EXPECT_EQ(graphics->statusColor(), status) << "the kept state answers before the items exist";
    QPixmap const presence = graphics->presencePicture();

    scrollToEnd();
    ASSERT_TRUE(graphics->hasSceneItems());
    EXPECT_EQ(graphics->captionItem()->fullText(), last->m_caption);
    EXPECT_EQ(graphics->statusItem()->pen().color(), status);
    ASSERT_TRUE(graphics->statusItem()->brush().gradient());
    EXPECT_EQ(graphics->statusItem()->brush().gradient()->stops().first().second, status);
    EXPECT_FALSE(graphics->statusItem()->toolTip().isEmpty());
    auto const children = graphics->childItems();
    bool presenceShown = false;
    for (QGraphicsItem* const child : children)
        if (auto* const picture = dynamic_cast<QGraphicsPixmapItem*>(child))
            presenceShown = presenceShown || picture->pixmap().cacheKey() == presence.cacheKey();
    EXPECT_TRUE(presenceShown || presence.isNull());
}

TEST_F(SceneWindowTest, AnEntryScrolledIntoViewShowsItsCaptionAndStatus)
{
    build(2000);
    CListZylContact* const last = lastShown();
    CZylContactItem* const item = entry(last);
    ASSERT_FALSE(item->graphicsItem()->scene()) << "the list's end is far below the view";
    CZylContactItem* const first = entry(contacts.first());
    ASSERT_TRUE(first->graphicsItem()->scene());

    scrollToEnd();
    EXPECT_EQ(item->graphicsItem()->scene(), &world.scene);
    EXPECT_FALSE(first->graphicsItem()->scene()) << "the list's start left with the scroll";
    EXPECT_EQ(item->graphicsItem()->caption(), last->m_caption);
    EXPECT_EQ(item->graphicsItem()->captionItem()->fullText(), last->m_caption);
    EXPECT_EQ(item->zylContactGraphicsItem()->statusColor(), world.gui->colorByStatus(last->m_status));
    EXPECT_EQ(item->graphicsItem()->boundingRect().width(), model->cachedItemWidth()) << "sized for its cell";
    QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(sight.intersects(item->graphicsItem()->sceneBoundingRect()));
    EXPECT_TRUE(world.scene.items(sight).contains(item->graphicsItem())) << "the view draws it";
}

// Of thousands of entries the view shows a few dozen: the others read
// their pictures when they enter the scene.
TEST_F(SceneWindowTest, AParkedEntryReadsItsAvatarWhenItEntersTheScene)
{
    build(2000);
    CZylContactItem const* const first = entry(contacts.first());
    EXPECT_EQ(first->zylContactGraphicsItem()->avatarPath(), world.paths->avatar(contacts.first()->m_avatar, true));
    CListZylContact* const last = lastShown();
    EXPECT_TRUE(entry(last)->zylContactGraphicsItem()->avatarPath().isEmpty());

    scrollToEnd();
    EXPECT_EQ(entry(last)->zylContactGraphicsItem()->avatarPath(), world.paths->avatar(last->m_avatar, true));
}

TEST_F(SceneWindowTest, AChangeOfAParkedEntryShowsWhenItIsScrolledTo)
{
    build(2000);
    CListZylContact* const last = lastShown();
    last->m_caption = QStringLiteral("Переименован");
    last->m_status = ContactStatus::Online;
    CContactListWorld::propertiesChanged(last);
    CContactListWorld::processQueuedSignals();
    model->runDeferredPass();

    scrollToEnd();
    CZylContactItem* const item = entry(last);
    EXPECT_EQ(item->graphicsItem()->scene(), &world.scene);
    EXPECT_EQ(item->graphicsItem()->caption(), QStringLiteral("Переименован"));
    EXPECT_EQ(item->zylContactGraphicsItem()->statusColor(), world.gui->colorByStatus(ContactStatus::Online));
}

TEST_F(SceneWindowTest, TheSelectionOutlivesAScrollAwayAndBack)
{
    build(2000);
    CZylContactItem* const item = entry(contacts.first());
    item->graphicsItem()->setSelected(true);
    ASSERT_EQ(model->selection(), QList<Ptr<ISmartObject>> { Ptr<ISmartObject>(contacts.first()) });

    scrollToEnd();
    EXPECT_FALSE(item->graphicsItem()->scene());
    EXPECT_EQ(model->selection(), QList<Ptr<ISmartObject>> { Ptr<ISmartObject>(contacts.first()) });

    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(item->graphicsItem()->isSelected());
    EXPECT_EQ(world.scene.selectedItems().size(), 1);
}

TEST_F(SceneWindowTest, ScrollingToAParkedContactBringsItIntoSightSelected)
{
    build(2000);
    CListZylContact* const last = lastShown();
    ASSERT_FALSE(entry(last)->graphicsItem()->scene());

    model->ensureVisible(Ptr<ISmartObject>(last));
    QCoreApplication::processEvents();
    CZylContactItem* const item = entry(last);
    EXPECT_EQ(item->graphicsItem()->scene(), &world.scene);
    EXPECT_TRUE(item->graphicsItem()->isSelected());
    EXPECT_EQ(model->selection(), QList<Ptr<ISmartObject>> { Ptr<ISmartObject>(last) });
    QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(sight.intersects(item->graphicsItem()->sceneBoundingRect()));
}

} // namespace
