/*
 * Drives the tab bar of a TabBarWorld from both sides: the fake account reports changes of its
 * contacts, while mouse, key and wheel events go to the bar's graphics view. The results are read
 * back from the tabs, the header items and the bar's signals. A report from the account is
 * followed by settleEvents before its effect is checked, and the world's own settle comes before
 * the places of tabs are read. The fixture builds a new world for each test, so no test sees the
 * tabs of another.
 */
#include "tabbar_world.h"
#include "tabitem.h"
#include <zyl/controls/plaintooltip.h>
#include <zyl/guicore/guicore.h>
#include <zyl/kernel/italker.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <QGraphicsItemGroup>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

QStringList const kUins = { QStringLiteral("300"), QStringLiteral("301"), QStringLiteral("302"), QStringLiteral("303"),
    QStringLiteral("304") };

// The tab's online or offline picture.
QGraphicsPixmapItem* statusIconOf(QGraphicsItem* a_item)
{
    // The search goes depth first through all descendants and tells the status picture from other
    // pixmaps by its z value of 5. The item itself is not examined, and null comes back when
    // nothing matches.
    for (QGraphicsItem* const child : a_item->childItems()) {
        auto* const picture = dynamic_cast<QGraphicsPixmapItem*>(child);
        if (picture && picture->zValue() == 5)
            return picture;
        if (QGraphicsPixmapItem* const found = statusIconOf(child))
            return found;
    }
    return nullptr;
}

class TabBarTest : public ::testing::Test
{
protected:
    void appendAll()
    {
        for (QString const& uin : kUins)
            t.bar.append(t.world.zylContact(uin));
        t.settle();
    }

    TabBarWorld t;
};

TEST_F(TabBarTest, OneTabIsTheOnlyTabOfOneLine)
{
    t.bar.append(t.world.zylContact("300"));
    ASSERT_EQ(t.bar.count(), 1);
    CTabItem* const tab = t.bar.tab(0);
    EXPECT_EQ(tab->tabPosition(), QStyleOptionTab::OnlyOneTab);
    EXPECT_EQ(tab->tabLine(), 0);
    EXPECT_EQ(tab->zValue(), 3);
    EXPECT_EQ(t.bar.currentId(), t.world.zylContact("300"));
    // The height is 27 for each line of tabs and 40 for the header, so one line gives 67. The
    // minimum and maximum are set to the same value, which leaves a layout no room to stretch the
    // bar.
    EXPECT_EQ(t.bar.height(), 67);
    EXPECT_EQ(t.bar.minimumHeight(), 67);
    EXPECT_EQ(t.bar.maximumHeight(), 67);
    EXPECT_GE(t.bar.width(), 300);
    EXPECT_EQ(t.bar.minimumWidth(), 300);
    // The line, the tab's shape and the height are right at once, but the place is read only after
    // the bar has settled.
    t.settle();
    EXPECT_EQ(tab->pos(), QPointF(0, 0));
}

TEST_F(TabBarTest, WideTabsWrapIntoLines27Apart)
{
    // The long names make five tabs too wide for one line; how many lines they take depends on the
    // font, so the test works with the count it finds.
    for (QString const& uin : kUins)
        t.rename(uin, QStringLiteral("Контакт с длинным именем ") + uin);
    appendAll();
    int const lines = t.bar.tabLines();
    ASSERT_GT(lines, 1);
    // Two lines give 94, three give 121.
    EXPECT_EQ(t.bar.height(), 27 * lines + 40);
    for (int i = 0; i < t.bar.count(); ++i) {
        CTabItem* const tab = t.bar.tab(i);
        EXPECT_EQ(tab->pos().y(), 27 * tab->tabLine()) << i;
        EXPECT_LE(tab->pos().x() + tab->width(), t.bar.width()) << i;
        // Where the next tab is on another line, this one closes its own: it has the shape of an
        // end tab, the line number grows by exactly one, and the next tab starts at the left edge.
        if (i + 1 < t.bar.count() && t.bar.tab(i + 1)->tabLine() != tab->tabLine()) {
            EXPECT_EQ(tab->tabLine() + 1, t.bar.tab(i + 1)->tabLine()) << i;
            EXPECT_EQ(tab->tabPosition(), QStyleOptionTab::End) << i;
            EXPECT_EQ(t.bar.tab(i + 1)->pos().x(), 0) << i;
        }
    }
    EXPECT_EQ(t.bar.tab(t.bar.count() - 1)->tabLine(), lines - 1);
}

TEST_F(TabBarTest, ATabSelectedOnAnUpperLineMovesToTheLowestAndOnTop)
{
    for (QString const& uin : kUins)
        t.rename(uin, QStringLiteral("Контакт с длинным именем ") + uin);
    appendAll();
    CTabItem* const upper = t.bar.tab(0);
    ASSERT_EQ(upper->tabLine(), 0);
    // The contact is kept to compare with later, since index 0 belongs to another tab once this
    // one has moved.
    Ptr<IZylContact> const contact = upper->zylContact();
    ASSERT_NE(t.bar.currentId(), contact);
    // The spy is made after the tabs were added, so it holds only the signals that the click
    // causes.
    QSignalSpy changed(&t.bar, &CZylTab::currentChanged);
    QTest::mouseClick(t.bar.view()->viewport(), Qt::LeftButton, Qt::NoModifier, t.pointOf(upper));
    EXPECT_EQ(t.bar.currentId(), contact);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<ZylContactPtr>(), contact);
    t.settle();
    int const lines = t.bar.tabLines();
    EXPECT_EQ(upper->tabLine(), lines - 1);
    // The same item moves to the end of the order instead of a new one being made, so the pointer
    // taken before the click is still good.
    EXPECT_EQ(t.bar.tab(t.bar.count() - 1), upper);
    EXPECT_EQ(upper->pos().y(), 27 * (lines - 1));
    for (int i = 0; i + 1 < t.bar.count(); ++i)
        EXPECT_LT(t.bar.tab(i)->zValue(), upper->zValue()) << i;
}

TEST_F(TabBarTest, RemovingTheCurrentTabMakesTheLastCurrent)
{
    appendAll();
    t.bar.setCurrent(t.world.zylContact("302"));
    t.bar.remove(t.world.zylContact("302"));
    EXPECT_EQ(t.bar.count(), 4);
    EXPECT_EQ(t.bar.currentId(), t.bar.tab(3)->zylContact());
    // The contact has no tab any more: removing it again must change nothing. The loop below meets
    // it once more on the way to an empty bar.
    t.bar.remove(t.world.zylContact("302"));
    EXPECT_EQ(t.bar.count(), 4);
    for (QString const& uin : kUins)
        t.bar.remove(t.world.zylContact(uin));
    EXPECT_TRUE(t.bar.isEmpty());
    // With the last tab gone the current contact is null, so callers have to be ready for that.
    EXPECT_FALSE(t.bar.currentId());
}

TEST_F(TabBarTest, AResizeWithoutTabsLaysNothingOut)
{
    EXPECT_EQ(failedAssertion([&] {
        t.bar.resize(640, 120);
        QCoreApplication::processEvents();
    }),
        std::string());
    // A bar that has lost its only tab is tried as well as one that never had any, as the removal
    // could leave a current tab behind.
    t.bar.append(t.world.zylContact("300"));
    t.bar.remove(t.world.zylContact("300"));
    EXPECT_EQ(failedAssertion([&] {
        t.bar.resize(500, 90);
        QCoreApplication::processEvents();
    }),
        std::string());
}

TEST_F(TabBarTest, TheStyleNamePlacesAndShapesTheInformationStrip)
{
    struct Case
    {
        char const* name;
        int offset;
        QTabBar::Shape shape;
    };
    for (Case const& row : { Case { "Plastique", -1, QTabBar::RoundedSouth },
             Case { "cleanlooks", 0, QTabBar::RoundedSouth }, Case { "Fusion", 0, QTabBar::RoundedNorth } }) {
        auto* const style = new CNamedStyle(QString::fromLatin1(row.name));
        ScopedStyle const scoped(style);
        // Each row gets a new bar, made once its style is in place. Declared after the scoped
        // style, the bar is also destroyed before it.
        CZylTab bar(t.world.kernel.core, nullptr);
        bar.show();
        bar.append(t.world.zylContact("300"));
        // With one line of tabs the strip starts at 27, or at 26 under Plastique, where it reaches
        // one pixel into the tabs.
        EXPECT_EQ(bar.infoRectangle()->pos(), QPointF(0, 27 * bar.tabLines() + row.offset)) << row.name;
        EXPECT_EQ(style->frameShape, row.shape) << row.name;
        // The strip's picture leaves 66 pixels of the bar's width free: a bar 300 wide gets one of
        // 234.
        EXPECT_EQ(bar.infoRectangle()->pixmap().width(), bar.width() - 66) << row.name;
    }
}

TEST_F(TabBarTest, ANewMessageBouncesATabUntilItIsSelected)
{
    appendAll();
    Ptr<IZylContact> const current = t.bar.currentId();
    Ptr<IZylContact> const other = t.world.zylContact("301");
    ASSERT_NE(current, other);
    // The current chat is already in view, so a new message there leaves no mark.
    t.bar.setNewMessage(current);
    EXPECT_FALSE(t.bar.hasNewMessage(current));
    t.bar.setNewMessage(other);
    EXPECT_TRUE(t.bar.hasNewMessage(other));
    EXPECT_TRUE(t.tabOf("301")->isBouncing());
    // Selecting the tab is what clears the mark; nothing else in the test touches it.
    t.bar.setCurrent(other);
    EXPECT_FALSE(t.bar.hasNewMessage(other));
}

// Each message changes properties of the contact, while the contact list
// reads other pictures through the same cache: the tab keeps its picture
// until the contact goes on- or offline.
TEST_F(TabBarTest, TheOnlinePictureChangesOnlyWithTheOnlineState)
{
    t.bar.append(t.world.zylContact("300"));
    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Online));
    settleEvents();
    QGraphicsPixmapItem* const icon = statusIconOf(t.tabOf("300"));
    ASSERT_TRUE(icon);
    // A pixmap's cache key stays the same only while its contents are not replaced, so equal keys
    // show that the tab kept its picture and did not load a similar one.
    qint64 const online = icon->pixmap().cacheKey();
    t.world.kernel.application->images->pixmap(t.world.paths->guiPixmapPath(QStringLiteral("zyloffline.png")));

    t.connection.account()->onContactUpdated(
        QStringLiteral("300"), { { PROPERTIES::StatusText, QStringLiteral("на обеде") } }, 0);
    // Away still counts as online, so neither this change nor the new status text may replace the
    // picture; going offline must.
    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Away));
    settleEvents();
    EXPECT_EQ(icon->pixmap().cacheKey(), online);

    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Offline));
    settleEvents();
    EXPECT_NE(icon->pixmap().cacheKey(), online);
}

// Two contacts of one name on two networks differ by their tabs: each shows
// the icon of its network, greyed while offline, as the contact list does.
TEST_F(TabBarTest, ATabShowsTheIconOfItsNetwork)
{
    t.world.control->setIconsShown(true);
    t.bar.append(t.world.zylContact("300"));
    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Online));
    settleEvents();
    QGraphicsPixmapItem* const icon = statusIconOf(t.tabOf("300"));
    ASSERT_TRUE(icon);
    QIcon const* const network = t.world.contact("300")->protocolIcon();
    t.world.control->setIconsShown(false);
    ASSERT_TRUE(network);
    // The size is taken from the tab, so the network's icon is drawn at the same scale. Pixels are
    // compared here, not cache keys, because the two pixmaps may be made separately.
    QSize const size = icon->pixmap().size();
    EXPECT_EQ(icon->pixmap().toImage(), network->pixmap(size, QIcon::Normal).toImage());

    // The icons must be shown again before the contact goes offline, since the tab takes a new
    // picture at that change.
    t.world.control->setIconsShown(true);
    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Offline));
    settleEvents();
    t.world.control->setIconsShown(false);
    // The disabled mode of a QIcon is its greyed form.
    EXPECT_EQ(icon->pixmap().toImage(), network->pixmap(size, QIcon::Disabled).toImage());
}

TEST_F(TabBarTest, LosingAProtocolContactClosesATabUnlessItBounces)
{
    appendAll();
    QSignalSpy closed(&t.bar, &CZylTab::closeTab);
    t.bar.setNewMessage(t.world.zylContact("301"));
    // The contact is fetched while it still exists, as its number may not lead to it after the
    // removal.
    Ptr<IZylContact> const quiet = t.world.zylContact("302");
    t.connection.account()->onContactRemoved(QStringLiteral("301"), 1, 0);
    settleEvents();
    // The bouncing tab holds a message nobody has read, so it stays open although its protocol
    // contact is gone.
    EXPECT_TRUE(closed.isEmpty());
    t.connection.account()->onContactRemoved(QStringLiteral("302"), 1, 0);
    settleEvents();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<ZylContactPtr>(), quiet);
}

TEST_F(TabBarTest, TheStatusLineJoinsHeaderTextAndStatusName)
{
    t.bar.append(t.world.zylContact("300"));
    t.connection.account()->onContactUpdated(QStringLiteral("300"),
        { { PROPERTIES::StatusTextHeader, QStringLiteral("Обед") },
            { PROPERTIES::StatusText, QStringLiteral("до\n14:00") } },
        0);
    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Away));
    settleEvents();
    // The header, the text and the status name in brackets are joined with spaces, and the line
    // break inside the text becomes a space too.
    EXPECT_EQ(t.bar.statusLine()->text(), QStringLiteral("Обед до 14:00 (Отошел)"));
    // A new width shows the current contact anew, its status tip with it.
    t.bar.resize(t.bar.width() + 20, t.bar.height());
    // Unlike the line, the tip keeps the break, puts nothing between header and text, and leaves
    // out the status name.
    EXPECT_EQ(t.bar.statusLine()->toolTip(), QStringLiteral("Обеддо\n14:00"));
    t.connection.account()->onContactUpdated(
        QStringLiteral("300"), { { PROPERTIES::StatusText, QStringLiteral("до\r\n14:00") } }, 0);
    settleEvents();
    // The carriage return and the line feed each become a space, hence the two spaces before the
    // time.
    EXPECT_EQ(t.bar.getStatusText(0), QStringLiteral("Обед до  14:00 (Отошел)"));
    EXPECT_EQ(t.bar.captionLine()->text(), t.world.zylContact("300")->caption() + QStringLiteral(": "));
}

// A message changes the contact's properties, not what its status line
// shows: the line is not measured again for it.
TEST_F(TabBarTest, TheStatusLineIsMeasuredAgainOnlyWhenItsTextChanges)
{
    Ptr<IZylContact> const contact = t.world.zylContact("300");
    t.bar.append(contact);
    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Away));
    settleEvents();
    // The count is taken after the events have settled, so the measuring for the new tab and for
    // Away is already in it.
    int const measured = t.world.gui->measured;
    QString const line = t.bar.statusLine()->text();
    // The update is invoked by name through the meta-object and changes no status, so it can only
    // repeat the text already shown.
    QMetaObject::invokeMethod(contact->getQObject(), "updateProperties");
    settleEvents();
    EXPECT_EQ(t.world.gui->measured, measured);
    // Another status changes the name in brackets and with it the line, which has to be measured
    // again.
    t.connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Occupied));
    settleEvents();
    EXPECT_GT(t.world.gui->measured, measured);
    EXPECT_NE(t.bar.statusLine()->text(), line);
}

TEST_F(TabBarTest, AStatusTextThatReadsAsRichTextIsTippedAsText)
{
    t.bar.append(t.world.zylContact("300"));
    QString const text = QStringLiteral("<img src=\"/dev/zero\">");
    t.connection.account()->onContactUpdated(QStringLiteral("300"), { { PROPERTIES::StatusText, text } }, 0);
    settleEvents();
    // The new width makes the bar set the status tip again.
    t.bar.resize(t.bar.width() + 20, t.bar.height());
    // Qt shows a tool tip that looks like markup as rich text, so the expected tip is the plain
    // form of the text and not the text itself.
    EXPECT_EQ(t.bar.statusLine()->toolTip(), zylPlainToolTip(text));
}

TEST_F(TabBarTest, ControlKeysOnTheSceneCloseAndSwitchTabs)
{
    appendAll();
    QSignalSpy closeCurrent(&t.bar, &CZylTab::closeCurrentTab);
    QSignalSpy next(&t.bar, &CZylTab::nextTab);
    QSignalSpy prev(&t.bar, &CZylTab::prevTab);
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QVector<int> counts;
    };
    Qt::KeyboardModifiers const ctrl = Qt::ControlModifier;
    // The counts add up from row to row in the order close, next, previous. The first four rows
    // lack the control key and must leave all at zero; the last row's 2, 1, 1 stands for two
    // closes and one step each way.
    Case const cases[] = {
        { Qt::Key_W, Qt::NoModifier, { 0, 0, 0 } },
        { Qt::Key_F4, Qt::NoModifier, { 0, 0, 0 } },
        { Qt::Key_Tab, Qt::NoModifier, { 0, 0, 0 } },
        { Qt::Key_Backtab, Qt::ShiftModifier, { 0, 0, 0 } },
        { Qt::Key_W, ctrl, { 1, 0, 0 } },
        { Qt::Key_F4, ctrl, { 2, 0, 0 } },
        { Qt::Key_Tab, ctrl, { 2, 1, 0 } },
        { Qt::Key_Backtab, ctrl | Qt::ShiftModifier, { 2, 1, 1 } },
    };
    t.bar.view()->setFocus();
    for (Case const& row : cases) {
        QTest::keyClick(t.bar.view(), row.key, row.modifiers);
        EXPECT_EQ((QVector<int> { closeCurrent.size(), next.size(), prev.size() }), row.counts) << row.key;
    }
}

TEST_F(TabBarTest, ClicksCloseTabsAndOpenTheHistoryAndTheWheelDoesNotScroll)
{
    appendAll();
    QSignalSpy closed(&t.bar, &CZylTab::closeTab);
    QSignalSpy history(&t.bar, &CZylTab::historyClicked);
    QWidget* const viewport = t.bar.view()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, t.pointOf(t.tabOf("301")));
    QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, t.pointOf(t.tabOf("302")));
    // A double click is made of several mouse events, so the number of signals is only bounded
    // from below, and the first and last are compared.
    ASSERT_GE(closed.size(), 2);
    EXPECT_EQ(closed.at(0).at(0).value<ZylContactPtr>(), t.world.zylContact("301"));
    EXPECT_EQ(closed.last().at(0).value<ZylContactPtr>(), t.world.zylContact("302"));

    QGraphicsSimpleTextItem const* const link = t.bar.historyLink();
    // The link's centre goes from item to scene to viewport coordinates, which are the ones the
    // mouse events use.
    QPoint const linkPoint = t.bar.view()->mapFromScene(link->mapToScene(link->boundingRect().center()));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, linkPoint);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.at(0).at(0).value<ZylContactPtr>(), t.bar.currentId());

    QScrollBar* const scroll = t.bar.view()->verticalScrollBar();
    // Without a range to scroll in, the value would stay 0 whatever the wheel did, and the last
    // check would prove nothing.
    ASSERT_GT(scroll->maximum(), 0);
    QPoint const middle = viewport->rect().center();
    // An angle delta of -120 is one notch of the wheel downwards.
    QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(scroll->value(), 0);
}

TEST_F(TabBarTest, ThePictureOpensTheCardAndTheMiddleButtonPlaysTheDemo)
{
    appendAll();
    QList<Ptr<IZylContact>> opened;
    // The factory is shared by the whole class and refers to a local list, so it is taken back
    // right after the click, before any check. It only notes the contact and makes no window.
    CGuiCore::setInfoWindowFactory([&](Ptr<IGuiCore> const&, Ptr<IZylContact> const& a_contact) {
        opened.append(a_contact);
        return nullptr;
    });
    QGraphicsItemGroup const* const picture = t.bar.picture();
    QPoint const at = t.bar.view()->mapFromScene(picture->mapToScene(picture->boundingRect().center()));
    QWidget* const viewport = t.bar.view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    CGuiCore::setInfoWindowFactory(nullptr);
    EXPECT_EQ(opened, QList<Ptr<IZylContact>> { t.bar.currentId() });

    QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, at);
    // The time line is found by its object name, so that name must stay as it is in the bar.
    auto* const demo = t.bar.findChild<QTimeLine*>(QStringLiteral("demoTimeLine"));
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->state(), QTimeLine::Running);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(TabBarTest, TheTypingNoticeFollowsTheCurrentContact)
{
    appendAll();
    Ptr<IZylContact> const current = t.bar.currentId();
    // Typing is reported for a protocol contact, so the number comes from the current contact's
    // default child rather than from a fixed tab.
    QString const uin = current->defaultChild(false)->uin();
    EXPECT_FALSE(t.bar.typingNotice()->isVisible());
    t.connection.account()->onWriteNotify(uin, true);
    settleEvents();
    // The contact's own state is checked first, which tells a report that never arrived from a bar
    // that failed to show it.
    ASSERT_TRUE(current->isTyping());
    EXPECT_TRUE(t.bar.typingNotice()->isVisible());
    EXPECT_EQ(t.bar.typingNotice()->text(), QStringLiteral("Набирает Вам Сообщение"));
    EXPECT_EQ(t.bar.findChild<QTimeLine*>(QStringLiteral("typingTimeLine"))->state(), QTimeLine::Running);
    // The end of typing must hide the notice by itself, with no change of tab.
    t.connection.account()->onWriteNotify(uin, false);
    settleEvents();
    EXPECT_FALSE(t.bar.typingNotice()->isVisible());
}

} // namespace
