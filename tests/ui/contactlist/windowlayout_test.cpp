#include "ui/contactlist/fakes/window_world.h"

#include "accounteditor.h"
#include "contactlistwidget.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "graphicsitems/toplevelgraphicsitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "items/item.h"
#include "model.h"
#include "support/layout_checks.h"
#include <zyl/controls/workarea.h>

#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QTest>
#include <QTimeLine>

#include <functional>

namespace {

using NContactList::CItem;
using NContactList::CModel;

// The entries of the list that lie over each other in the scene: a
// header, a contact, an open contact with its protocol contacts.
QStringList overlappingEntries(CModel& a_model, QList<CItem*> const& a_items)
{
    QStringList found;
    for (int i = 0; i < a_items.size(); ++i)
        for (int j = i + 1; j < a_items.size(); ++j) {
            NContactList::CContactListGraphicsItem const* const one = a_items[i]->graphicsItem();
            NContactList::CContactListGraphicsItem const* const other = a_items[j]->graphicsItem();
            if (!one || !other || !one->isVisible() || !other->isVisible() || !one->scene() || !other->scene())
                continue;
            // An open merged contact's entry holds its protocol contacts.
            if (a_items[j]->parent() == a_items[i] || a_items[i]->parent() == a_items[j])
                continue;
            // A pixel of outline may touch the next entry.
            QRectF const a = one->sceneBoundingRect().adjusted(1, 1, -1, -1);
            QRectF const b = other->sceneBoundingRect().adjusted(1, 1, -1, -1);
            if (a.intersects(b))
                found << QStringLiteral("%1 over %2").arg(one->caption(), other->caption());
        }
    Q_UNUSED(a_model);
    return found;
}

struct Size
{
    char const* name;
    int width;
};

// The window at a narrow, the default and a wide size, with groups, an
// open merged contact and unread messages.
class ContactListLayoutTest : public testing::TestWithParam<Size>
{
protected:
    ContactListLayoutTest()
    {
        // Room for the wide window, which the geometry keeps on the screen.
        NControls::setWorkArea(QRect(0, 0, 1600, 1000));
        friends = world.addGroup(QStringLiteral("Друзья"));
        work = world.addGroup(QStringLiteral("Работа"));
        for (int i = 0; i < 7; ++i)
            lastFriend = world.addZylContact(QStringLiteral("Контакт %1").arg(i), ContactStatus::Online, { friends },
                { QString::number(100200 + i) });
        vera = world.addZylContact(
            QStringLiteral("Вера"), ContactStatus::Online, { friends }, { "100004", "vera@mail.ru" });
        world.addZylContact(QStringLiteral("Коллега"), ContactStatus::Away, { work }, { "100300" });
    }

    void show()
    {
        window().resize(GetParam().width, 700);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        // On an X server the window takes its stored geometry as it is
        // shown, and the window manager answers a resize in its own time.
        window().resize(GetParam().width, 700);
        QTRY_COMPARE(window().width(), GetParam().width);
        model().setGroupsVisible(1);
        settle();
        for (CListGroup* const group : { friends, work })
            model().setExpanded(model().item(Ptr<IZylContactGroup>(group)), true);
        settle();
    }
    void settle()
    {
        CContactListWorld::processQueuedSignals();
        model().runDeferredPass();
        QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
    }
    QList<CItem*> entries()
    {
        QList<CItem*> all;
        for (CListGroup* const group : { friends, work })
            all << model().item(Ptr<IZylContactGroup>(group));
        for (CListZylContact* const contact : world.account->m_zylContacts)
            if (CItem* const entry = model().item(Ptr<IZylContact>(contact)))
                all << entry << entry->children();
        all.removeAll(nullptr);
        return all;
    }

    // The header's buttons beside the account's avatar, not over it.
    void expectTheAvatarWhole()
    {
        CAccountEditor* const editor = window().accountEditor();
        editor->grab();
        EXPECT_TRUE(editor->rect().contains(editor->avatarRect())) << "the avatar is cut at " << window().width();
        QRect const avatar(editor->mapTo(&window(), editor->avatarRect().topLeft()), editor->avatarRect().size());
        QWidget const* const controls = window().settingsButton()->parentWidget();
        EXPECT_FALSE(controls->geometry().intersects(avatar))
            << "the controls cover the avatar at " << window().width();
    }

    ~ContactListLayoutTest() override { NControls::setWorkArea(std::nullopt); }

    CContactListWidget& window() { return world.window(); }
    CModel& model() { return *window().model(); }

    CWindowWorld world;
    CListGroup* friends = nullptr;
    CListGroup* work = nullptr;
    CListZylContact* vera = nullptr;
    CListZylContact* lastFriend = nullptr;
};

TEST_P(ContactListLayoutTest, NothingIsCutOrCoveredInTheWindow)
{
    show();
    QStringList const faults = layoutFaults(&window());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    expectTheAvatarWhole();
    EXPECT_TRUE(savePicture(&window(), QStringLiteral("contactlist-") + QLatin1String(GetParam().name)));
    // Also once the user has made the window as narrow as it goes: there
    // the controls took the whole header.
    window().resize(1, window().height());
    settle();
    expectTheAvatarWhole();
    EXPECT_TRUE(savePicture(&window(), QStringLiteral("contactlist-narrowest")));
}

TEST_P(ContactListLayoutTest, AnOpenEntryPushesTheNextGroupDown)
{
    show();
    // The first of a group and the last, above the next group's header.
    for (CListZylContact* const contact : { vera, lastFriend })
        model().setExpanded(model().item(Ptr<IZylContact>(contact)), true);
    settle();
    QStringList const over = overlappingEntries(model(), entries());
    EXPECT_TRUE(over.isEmpty()) << over.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(savePicture(&window(), QStringLiteral("contactlist-open-") + QLatin1String(GetParam().name)));
}

TEST_P(ContactListLayoutTest, EntriesDoNotOverlapWhileAGroupOpens)
{
    show();
    CItem* const group = model().item(Ptr<IZylContactGroup>(friends));
    auto* const header = qobject_cast<NContactList::CTopLevelGraphicsItem*>(group->graphicsItem());
    ASSERT_TRUE(header);
    // As the user's click on the header opens and closes it.
    emit header->expanded(group, false);
    settle();
    emit header->expanded(group, true);
    QTimeLine* const line = model().timeLine();
    ASSERT_EQ(line->state(), QTimeLine::Running);
    line->setPaused(true);
    for (int const percent : { 20, 50, 80 }) {
        line->setCurrentTime(line->duration() * percent / 100);
        QStringList const over = overlappingEntries(model(), entries());
        EXPECT_TRUE(over.isEmpty()) << percent << "%: " << over.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(ContactListLayoutTest, TheUnreadPulseKeepsTheNamesSize)
{
    show();
    CItem* const entry = model().item(Ptr<IZylContact>(vera));
    ASSERT_TRUE(entry->graphicsItem());
    QRectF const still = entry->graphicsItem()->captionItem()->sceneBoundingRect();
    vera->m_newMessages = true;
    CContactListWorld::propertiesChanged(vera);
    CContactListWorld::processQueuedSignals();
    ASSERT_TRUE(entry->graphicsItem()->hasNewMessages());
    QTimeLine* const pulse = entry->graphicsItem()->newMessageTimeLine();
    ASSERT_TRUE(pulse);
    pulse->setPaused(true);
    for (int const permille : { 100, 200, 250, 300, 350 }) {
        pulse->setCurrentTime(pulse->duration() * permille / 1000);
        EXPECT_EQ(entry->graphicsItem()->captionItem()->sceneBoundingRect(), still) << permille << "‰";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ContactListLayoutTest,
    testing::Values(Size { "narrow", 160 }, Size { "default", 213 }, Size { "wide", 1200 }),
    [](testing::TestParamInfo<Size> const& a_info) { return std::string(a_info.param.name); });

} // namespace
