/*
 * Checks what single entries of the contact list hold and draw: expansion, status bar, pictures,
 * hover requests, unread marks, move animations and colours. A test prepares contacts in a fake
 * world, makes a model in which their group is shown, and looks at the entry's item and at its
 * graphics item. Later changes take three steps: set the fake's fields, announce them with
 * propertiesChanged() or childrenChanged(), and process the queued signals; before the last step
 * the entry still shows the old state. Replacement images and a fake clock let the tests count
 * file reads and pass time without waiting.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "graphicsitems/contactlistgraphicsitem.h"
#include "graphicsitems/toplevelgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "items/contactitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/zylcontactitem.h"
#include "model.h"
#include "support/recording_sink.h"
#include <zyl/paths/imagerepository.h>

#include <weftline/application/monotonic_clock.h>
#include <weftline/logger/levels.h>
#include <zyl/paths/imagerepository.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGraphicsItemAnimation>
#include <QGraphicsPathItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>

namespace {

using NContactList::CItem;
using NContactList::CModel;
using NContactList::CZylContactItem;

// Counts the reads of each file at its natural size.
class CCountingImages : public CImageRepository
{
public:
    using CImageRepository::CImageRepository;
    using CImageRepository::pixmap;
    // Only reads through this overload are counted. The base's other overloads stay callable
    // because of the using declaration above; without it this override would hide them.
    QPixmap pixmap(QString const& a_path) override
    {
        // The index operator inserts a zero for a new path, so the first read gives 1. The tests
        // ask with value(), which gives 0 for a path that was not read and inserts nothing.
        ++reads[a_path];
        return CImageRepository::pixmap(a_path);
    }

    QHash<QString, int> reads;
};

class ItemsTest : public testing::Test
{
protected:
    ItemsTest()
        : friends(world.addGroup(QStringLiteral("Друзья")))
    {
    }

    // Call it after the contacts have been added and set up, as the tests here do, so that the
    // entries are built from the finished data.
    std::unique_ptr<CModel> shownModel() { return world.makeGroupsModel(friends); }

    // Looks the entry up anew on each call. The result is null when the contact has no entry of
    // this type, and the tests use it unchecked, so ask only for contacts that are shown.
    static CZylContactItem* itemOf(CModel const& a_model, CListZylContact* a_zylContact)
    {
        return qobject_cast<CZylContactItem*>(a_model.item(Ptr<IZylContact>(a_zylContact)));
    }

    // Reads the flag kept on the contact itself, which is separate from the item's isExpanded(). A
    // flag that was never stored reads as false, because an invalid QVariant converts to false.
    static bool storedExpanded(CListZylContact* a_zylContact)
    {
        return a_zylContact->propertyValue(QStringLiteral("expanded"), CModel::kViewProperties).toBool();
    }

    // Declared before friends, whose initialiser already calls it.
    CContactListWorld world;
    CListGroup* friends;
};

TEST_F(ItemsTest, ExpandingASecondZylContactCollapsesTheFirst)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1", "2" });
    CListZylContact* const petr
        = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends }, { "3" });
    auto const model = shownModel();

    model->setExpanded(itemOf(*model, ivan), true);
    // The entry gets one child for each protocol contact, here "1" and "2", and its graphics item
    // keeps a matching list.
    ASSERT_EQ(itemOf(*model, ivan)->children().size(), 2);
    EXPECT_EQ(itemOf(*model, ivan)->zylContactGraphicsItem()->contacts().size(), 2);
    EXPECT_TRUE(storedExpanded(ivan));

    model->setExpanded(itemOf(*model, petr), true);

    EXPECT_FALSE(itemOf(*model, ivan)->isExpanded());
    EXPECT_TRUE(itemOf(*model, ivan)->children().isEmpty());
    EXPECT_TRUE(itemOf(*model, ivan)->zylContactGraphicsItem()->contacts().isEmpty());
    EXPECT_FALSE(storedExpanded(ivan));
    // Collapsing does more than hide the children: their registration in the model goes too, so a
    // lookup of the protocol contact no longer finds an entry.
    EXPECT_FALSE(model->isRegistered(Ptr<IContact>(ivan->m_contacts.first())));
    EXPECT_EQ(itemOf(*model, petr)->children().size(), 1);
}

TEST_F(ItemsTest, AZylContactStoredExpandedIsRegisteredCollapsed)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1" });
    // Stored before the model exists, so the model meets it while registering the contact. It
    // neither opens the entry nor leaves the flag set.
    ivan->setPropertyValue(QStringLiteral("expanded"), true, CModel::kViewProperties);
    auto const model = shownModel();

    EXPECT_FALSE(itemOf(*model, ivan)->isExpanded());
    EXPECT_TRUE(itemOf(*model, ivan)->children().isEmpty());
    EXPECT_FALSE(storedExpanded(ivan));
}

TEST_F(ItemsTest, TheStatusBarChangesOnlyWithTheStatusColour)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Away, { friends });
    CListZylContact* const petr = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Offline, { friends });
    auto const model = shownModel();
    NContactList::CZylContactGraphicsItem* const ivanGraphics = itemOf(*model, ivan)->zylContactGraphicsItem();
    EXPECT_EQ(ivanGraphics->statusColor(), QColor(253, 228, 139));
    EXPECT_EQ(ivanGraphics->statusToolTip(), QStringLiteral("Отошел"));

    // Occupied has the same bar colour as Away. As the tool tip is renewed together with the
    // colour, it keeps the text of Away although the status has changed.
    ivan->m_status = ContactStatus::Occupied;
    CContactListWorld::propertiesChanged(ivan);
    CContactListWorld::processQueuedSignals();
    EXPECT_EQ(ivanGraphics->statusToolTip(), QStringLiteral("Отошел")) << "one colour: the bar stays";

    // Offline to Online does change the colour, so this time the bar takes both the new colour and
    // the new tool tip.
    petr->m_status = ContactStatus::Online;
    CContactListWorld::propertiesChanged(petr);
    CContactListWorld::processQueuedSignals();
    NContactList::CZylContactGraphicsItem* const petrGraphics = itemOf(*model, petr)->zylContactGraphicsItem();
    EXPECT_EQ(petrGraphics->statusColor(), QColor(126, 202, 90));
    EXPECT_EQ(petrGraphics->statusToolTip(), QStringLiteral("В сети"));
}

// Beside the caption each presence status has a picture of its own, even
// where two statuses share the bar's colour, and two contacts of one name
// on two networks show their networks' icons.
TEST_F(ItemsTest, EachStatusAndEachNetworkShowsItsOwnPicture)
{
    // File names are appended to this path directly, so it has to end with a separator.
    QString const shipped = QStringLiteral(ZYL_CONTACTLIST_IMAGES);
    ASSERT_TRUE(QDir().mkpath(world.home.path() + QStringLiteral("/status")));
    // The copies lose the "s" of the shipped names: for status 3, status/s3.png becomes
    // status/3.png under the world's home. QFile::copy() fails when the target exists, so this
    // relies on a fresh home directory.
    for (int status = ContactStatus::Unknown; status <= ContactStatus::FreeForChat; ++status)
        ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("status/s%1.png").arg(status),
            QStringLiteral("%1/status/%2.png").arg(world.home.path()).arg(status)));
    CListZylContact* const icqBob
        = world.addZylContact(QStringLiteral("Bob"), ContactStatus::Online, { friends }, { "100" });
    CListZylContact* const mailBob
        = world.addZylContact(QStringLiteral("Bob"), ContactStatus::Online, { friends }, { "bob@mail.ru" });
    icqBob->m_contacts.first()->m_icon = QIcon(shipped + QStringLiteral("logo_icq_big.png"));
    mailBob->m_contacts.first()->m_icon = QIcon(shipped + QStringLiteral("logo_mailru_big.png"));
    // Put in place before the model is made, so that the entries read their pictures through it
    // from the start.
    world.application->images = _new_ptr<IImageRepository>(new CImageRepository(world.application));
    auto const model = shownModel();
    // Converts to QImage because images compare by content, while QPixmap has no such comparison.
    auto picture = [&](CListZylContact* a_contact) {
        return itemOf(*model, a_contact)->zylContactGraphicsItem()->presencePicture().toImage();
    };
    EXPECT_FALSE(picture(icqBob).isNull());
    // Both contacts have the same name and status, so only the network icon can make the pictures
    // differ.
    EXPECT_NE(picture(icqBob), picture(mailBob));

    QList<QImage> seen;
    // One contact goes through the whole range, so its network icon stays the same and a
    // difference can come only from the status. Each picture is compared with all those seen
    // before it.
    for (int status = ContactStatus::Offline; status <= ContactStatus::FreeForChat; ++status) {
        SCOPED_TRACE(ContactStatus(status).logName());
        icqBob->m_status = status;
        CContactListWorld::propertiesChanged(icqBob);
        CContactListWorld::processQueuedSignals();
        QImage const shown = picture(icqBob);
        EXPECT_FALSE(shown.isNull());
        EXPECT_FALSE(seen.contains(shown));
        seen.append(shown);
    }
}

// A message changes properties of the contact many times a second; the
// entry reads its picture again only for a new one.
TEST_F(ItemsTest, ThePictureIsReadOnlyWhenTheAvatarChanges)
{
    // The raw pointer is kept because the counter is not part of the interface through which the
    // application holds the object.
    auto* const images = new CCountingImages(world.application);
    world.application->images = _new_ptr<IImageRepository>(images);
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    ivan->m_avatar = QStringLiteral("first");
    auto const model = shownModel();
    QString const first = world.paths->avatar(QStringLiteral("first"), true);
    ASSERT_EQ(images->reads.value(first), 1);

    // The signals are processed after each change, so that three separate updates reach the entry
    // and cannot merge into one.
    for (int change = 0; change < 3; ++change) {
        CContactListWorld::propertiesChanged(ivan);
        CContactListWorld::processQueuedSignals();
    }
    EXPECT_EQ(images->reads.value(first), 1);

    // A new avatar name leads to a new path, which has its own counter: one read for the second
    // file, while the first file's count was checked above.
    ivan->m_avatar = QStringLiteral("second");
    CContactListWorld::propertiesChanged(ivan);
    CContactListWorld::processQueuedSignals();
    QString const second = world.paths->avatar(QStringLiteral("second"), true);
    EXPECT_EQ(images->reads.value(second), 1);
    EXPECT_EQ(itemOf(*model, ivan)->zylContactGraphicsItem()->avatarPath(), second);
}

// Most entries of a long list show the same avatar: its file is read once
// for them all, and they share one scaled picture, not a copy each.
TEST_F(ItemsTest, EntriesOfOneAvatarShareOnePicture)
{
    auto* const images = new CCountingImages(world.application);
    world.application->images = _new_ptr<IImageRepository>(images);
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    CListZylContact* const petr = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends });
    ivan->m_avatar = petr->m_avatar = QStringLiteral("same");
    auto const model = shownModel();
    EXPECT_EQ(images->reads.value(world.paths->avatar(QStringLiteral("same"), true)), 1);
    QPixmap const shown = itemOf(*model, ivan)->zylContactGraphicsItem()->avatarItem()->pixmap();
    ASSERT_FALSE(shown.isNull());
    // Equal cache keys mean that both pixmaps share the same data. Two separate copies with
    // identical pixels would have different keys.
    EXPECT_EQ(shown.cacheKey(), itemOf(*model, petr)->zylContactGraphicsItem()->avatarItem()->pixmap().cacheKey());
}

TEST_F(ItemsTest, HoveringTwiceWithinTheIntervalAsksForInformationOnce)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1", "2" });
    auto const model = shownModel();
    CZylContactItem* const item = itemOf(*model, ivan);
    // Hands the hover event straight to the entry through the scene, so neither a view nor a mouse
    // position is needed.
    auto const hover = [&] {
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        world.scene.sendEvent(item->graphicsItem(), &enter);
    };

    hover();
    // The interval includes its end: 1800 seconds after the first hover nothing new is asked, and
    // one second later, at 1801, the next hover asks again.
    timeSeam::advanceMonotonic(std::chrono::seconds(1800));
    hover();
    // One hover asks for every protocol contact of the entry, so both counters stand at one.
    EXPECT_EQ(ivan->m_contacts.at(0)->infoRequests, 1);
    EXPECT_EQ(ivan->m_contacts.at(1)->infoRequests, 1);

    timeSeam::advanceMonotonic(std::chrono::seconds(1));
    hover();
    EXPECT_EQ(ivan->m_contacts.at(0)->infoRequests, 2);
}

TEST_F(ItemsTest, TheUserStatusCacheKeepsHeaderAndTextApart)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    ivan->m_statusHeader = QStringLiteral("ab");
    ivan->m_statusText = QStringLiteral("c");
    auto const model = shownModel();
    NContactList::CZylContactGraphicsItem* const graphics = itemOf(*model, ivan)->zylContactGraphicsItem();
    EXPECT_EQ(graphics->statusText(), QStringLiteral("ab c"));

    // Header and text are "ab" and "c" before and "a" and "bc" after, and joined without a gap
    // both give "abc". A cache that compared the joined text would miss this change and keep
    // showing "ab c".
    ivan->m_statusHeader = QStringLiteral("a");
    ivan->m_statusText = QStringLiteral("bc");
    CContactListWorld::propertiesChanged(ivan);
    CContactListWorld::processQueuedSignals();

    EXPECT_EQ(graphics->statusText(), QStringLiteral("a bc"));
}

TEST_F(ItemsTest, AGroupPulsesWhileAnyOfItsContactsHasUnreadMessages)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    CListZylContact* const petr = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends });
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    CItem* const group = model->item(Ptr<IZylContactGroup>(friends));
    EXPECT_FALSE(group->graphicsItem()->hasNewMessages());

    // Both contacts are marked before the signals are processed, so the group learns of the two
    // changes in the same round.
    for (CListZylContact* const zylContact : { ivan, petr }) {
        zylContact->m_newMessages = true;
        CContactListWorld::propertiesChanged(zylContact);
    }
    CContactListWorld::processQueuedSignals();
    EXPECT_TRUE(itemOf(*model, ivan)->graphicsItem()->hasNewMessages());
    EXPECT_TRUE(group->graphicsItem()->hasNewMessages());

    // Leaving the group changes only the data; the group's entry follows after the report below.
    // Иван takes his unread mark with him, and the group keeps pulsing because of Пётр.
    world.leaveGroup(ivan, friends);
    CContactListWorld::childrenChanged(friends);
    CContactListWorld::processQueuedSignals();
    EXPECT_TRUE(group->graphicsItem()->hasNewMessages()) << "Пётр still has unread messages";

    petr->m_newMessages = false;
    CContactListWorld::propertiesChanged(petr);
    CContactListWorld::processQueuedSignals();
    EXPECT_FALSE(group->graphicsItem()->hasNewMessages());
}

TEST_F(ItemsTest, AnItemDestroyedWhileAttachedIsLoggedAndGoesOn)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = world.makeModel();
    model->setGroupsVisible(1);
    CItem* const group = model->item(Ptr<IZylContactGroup>(friends));
    // Empties the log, so that the records taken later come from the deletion alone.
    logRecords().take();

    EXPECT_NO_THROW(delete group);

    std::vector<std::wstring> const critical = logRecords().take(mlog::LL_CRITICAL);
    ASSERT_EQ(critical.size(), 1u);
    // The record carries the text of the failed check, which is how the test knows that this is
    // the complaint about the parent still being set.
    EXPECT_NE(critical.front().find(L"!parent()"), std::wstring::npos);
    EXPECT_FALSE(model->isRegistered(Ptr<IZylContactGroup>(friends)));
    // The group was deleted directly, without asking the model to remove it, yet both the
    // registration and the place among the root's children are gone.
    EXPECT_EQ(model->root()->children().size(), 2) << "the parent forgets it";
}

TEST_F(ItemsTest, AMoveBelowTheViewAppearsInPlaceAndOneAboveItGlides)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    CZylContactItem* const item = itemOf(*model, ivan);
    QGraphicsItemAnimation* const animation = item->graphicsItem()->moveAnimation();
    item->graphicsItem()->setPos(0, 0);
    // Drops the steps left by the first layout, which also hides the plate behind the entry.
    item->clearAnimation();
    EXPECT_FALSE(item->graphicsItem()->background()->isVisible());

    item->setMoveTo(QPointF(10, 40));
    // The entry is placed at its target from the first step but has no width until the last one:
    // the scale is 0 at 0.99 and 1 at 1.0.
    EXPECT_EQ(animation->posAt(0.0), QPointF(10, 40)) << "no view: every target lies below";
    EXPECT_EQ(animation->horizontalScaleAt(0.99), 0.0);
    EXPECT_EQ(animation->horizontalScaleAt(1.0), 1.0);
    EXPECT_TRUE(item->graphicsItem()->background()->isVisible()) << "the item moves";

    QGraphicsView view(&world.scene);
    // The visible area now ends at 100, so a target at 60 lies within it. The entry keeps its full
    // scale and travels from (0, 0) to (0, 60).
    view.setSceneRect(0, 0, 200, 100);
    item->clearAnimation();
    item->setMoveTo(QPointF(0, 60));
    EXPECT_EQ(animation->posAt(0.0), QPointF(0, 0));
    EXPECT_EQ(animation->posAt(1.0), QPointF(0, 60));
    EXPECT_EQ(animation->verticalScaleAt(0.5), 1.0);
}

TEST_F(ItemsTest, OnlyAMoveWithinTheViewsSightTakesSteps)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    CListZylContact* const petr = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    QGraphicsView view(&world.scene);
    view.resize(200, 100);
    // The view shows a strip about 100 high of a scene 5000 high. A move from 2000 to 3000 stays
    // out of sight, while one from 2000 to 40 ends in sight.
    view.setSceneRect(0, 0, 200, 5000);
    struct Case
    {
        CListZylContact* contact;
        QPointF target;
        bool glides;
    };
    for (Case const& c : { Case { ivan, QPointF(0, 3000), false }, Case { petr, QPointF(0, 40), true } }) {
        SCOPED_TRACE(c.contact->m_caption.toStdString());
        CZylContactItem* const item = itemOf(*model, c.contact);
        item->graphicsItem()->setPos(0, 2000);
        item->clearAnimation();
        item->setMoveTo(c.target);
        // A gliding entry gets steps and stays at its start until the animation runs. One that
        // does not glide gets no steps and stands at its target at once.
        EXPECT_EQ(item->graphicsItem()->moveAnimation()->posList().isEmpty(), !c.glides);
        EXPECT_EQ(item->graphicsItem()->pos(), c.glides ? QPointF(0, 2000) : c.target);
    }
}

TEST_F(ItemsTest, AProtocolContactsUinTakesTheOnlineOrOfflineColour)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1", "2", "3" });
    // Invisible takes the online colour, as Away does, and Unknown takes the offline one.
    ivan->m_contacts.at(0)->m_status = ContactStatus::Invisible;
    ivan->m_contacts.at(1)->m_status = ContactStatus::Unknown;
    ivan->m_contacts.at(2)->m_status = ContactStatus::Away;
    auto const model = shownModel();
    // Protocol contacts have entries only while the entry above them is open, so the lookups below
    // need this.
    model->setExpanded(itemOf(*model, ivan), true);
    auto uinColour = [&](int a_index) {
        auto const* const item
            = qobject_cast<NContactList::CContactItem*>(model->item(Ptr<IContact>(ivan->m_contacts.at(a_index))));
        return item->graphicsItem()->captionItem()->brush().color();
    };
    EXPECT_EQ(uinColour(0), QColor(126, 202, 90));
    EXPECT_EQ(uinColour(1), QColor(135, 134, 133));
    EXPECT_EQ(uinColour(2), QColor(126, 202, 90));

    QColor const before = uinColour(1);
    // Without its Zyl contact the protocol contact ignores the change to Online, which would
    // otherwise turn the grey caption green.
    ivan->m_contacts.at(1)->m_zylContact = nullptr;
    ivan->m_contacts.at(1)->m_status = ContactStatus::Online;
    CContactListWorld::propertiesChanged(ivan->m_contacts.at(1));
    CContactListWorld::processQueuedSignals();
    EXPECT_EQ(uinColour(1), before) << "a contact of no Zyl contact keeps its colour";
}

// Whether the entry has no steps of its own and its plate is hidden.
bool clearedOfAnimation(CItem* a_item)
{
    NContactList::CContactListGraphicsItem* const graphics = a_item->graphicsItem();
    return graphics->moveAnimation()->posList().isEmpty() && !graphics->background()->isVisible();
}

TEST_F(ItemsTest, TheEndOfTheAnimationClearsEveryEntryThatMovedSinceTheLastEnd)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1", "2" });
    CListZylContact* const petr = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    CZylContactItem* const ivanItem = itemOf(*model, ivan);
    CItem* const petrItem = itemOf(*model, petr);
    model->setExpanded(ivanItem, true);
    model->runDeferredPass();
    ASSERT_EQ(ivanItem->children().size(), 2);
    // Called by hand in place of a running animation. It clears what the first layout left, so
    // that the second half starts from entries known to be still.
    model->animationFinished();
    // A braced list needs one element type, hence the cast of the first pointer.
    for (CItem* const item : { static_cast<CItem*>(ivanItem), petrItem, ivanItem->children().first() })
        EXPECT_TRUE(clearedOfAnimation(item));

    petrItem->setMoveTo(QPointF(0, 500));
    // The entry lays out its protocol contacts again after an animation of
    // its own, outside the model's layout.
    ivanItem->zylContactGraphicsItem()->arrange(-1);
    // Two entries are now known to have steps: one was moved directly, the other by its parent's
    // own arrangement. The second call has to find both.
    ASSERT_FALSE(clearedOfAnimation(petrItem));
    ASSERT_FALSE(ivanItem->children().last()->graphicsItem()->moveAnimation()->posList().isEmpty());
    model->animationFinished();
    for (CItem* const item : { petrItem, ivanItem->children().first(), ivanItem->children().last() })
        EXPECT_TRUE(clearedOfAnimation(item));
}

} // namespace
