/*
 * Exercises the protocol button of the login screen and the scene event filter, using real mouse
 * events sent to a graphics view. The button's fixture finds texts, frame and time lines among the
 * item's children, converts their positions to view coordinates and clicks there, while signal
 * spies count the outcome. The filter tests are separate: they check that a press is reported to
 * an owner and kept from the watched item, and that an owner without the needed slot is refused.
 */
#include "protocolitem.h"
#include "sceneeventfilter.h"
#include "support/assertion.h"
#include "support/event_wait.h"
#include "support/fakes/null_protocol.h"
#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimeLine>

namespace {

class CButtonProtocol : public CNullProtocol
{
public:
    QString name() const override { return QStringLiteral("ICQ"); }
    QString description() const override { return QStringLiteral("<b>ICQ</b> network"); }
};

class ProtocolItemTest : public testing::Test
{
protected:
    // The item is placed away from the origin, so a mix-up of item and scene coordinates would
    // make the clicks miss. The view is larger than the scene's 300 by 240, which leaves room for
    // the whole scene.
    ProtocolItemTest()
    {
        item = new CProtocolItem(&protocol);
        item->setPos(100, 80);
        scene.addItem(item);
        scene.setSceneRect(0, 0, 300, 240);
        view.resize(320, 260);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    // Looks the text up afresh by its exact content, so the result also tells which look the
    // button has: "войти" is not found while it reads "подключаюсь". Null means no such child.
    QGraphicsTextItem* label(QString const& a_text) const
    {
        for (QGraphicsItem* child : item->childItems())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(child); text && text->toPlainText() == a_text)
                return text;
        return nullptr;
    }
    QGraphicsRectItem* frame() const
    {
        for (QGraphicsItem* child : item->childItems())
            if (auto* rect = dynamic_cast<QGraphicsRectItem*>(child))
                return rect;
        return nullptr;
    }
    QTimeLine* timeLine(char const* a_name) const { return item->findChild<QTimeLine*>(QLatin1String(a_name)); }
    // The view's position of a point of the button.
    QPoint at(QPointF const& a_inItem) const { return view.mapFromScene(item->mapToScene(a_inItem)); }
    // Goes from the child's own coordinates to the button's, and through at() to the scene and the
    // view.
    QPoint centreOf(QGraphicsItem* a_child) const { return at(a_child->mapToParent(a_child->boundingRect().center())); }

    // Stands first so that the time scale is in force before the constructor body makes the item,
    // and is lifted after the other members are gone.
    timeSeam::CScopedScale fast { 0.01 };
    CButtonProtocol protocol;
    QGraphicsScene scene;
    QGraphicsView view { &scene };
    // Owned by the scene since addItem(), so the fixture does not delete it.
    CProtocolItem* item;
};

TEST_F(ProtocolItemTest, ClickOnLoginLogsInAndTheSettingsLinkAsksOnlyForSettingsWithoutHover)
{
    QSignalSpy clicked(item, &CProtocolItem::clicked);
    QSignalSpy settings(item, &CProtocolItem::settingsClicked);
    QGraphicsTextItem* settingsLabel = label("настроить");
    ASSERT_TRUE(settingsLabel);
    EXPECT_TRUE(settingsLabel->isVisible());
    EXPECT_TRUE(item->boundingRect().contains(settingsLabel->mapRectToParent(settingsLabel->boundingRect())));
    // The link lies within the button's bounds, so this click could count for both. It must ask
    // for settings without starting a login.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(settingsLabel));
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(item->isConnecting());

    QGraphicsTextItem* login = label("войти");
    ASSERT_TRUE(login);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(login));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_TRUE(label("подключаюсь"));
    EXPECT_TRUE(item->isConnecting());
}

// The letters of the link, of "войти" in the zoomed-open frame and of the
// name never lie over each other (a text item's blank margin may).
TEST_F(ProtocolItemTest, NoTextsOverlapAtRestOrZoomedOpen)
{
    // Strips the document's margin from each side and maps the rest to the button's coordinates,
    // where the three texts can be compared.
    auto const letters = [](QGraphicsTextItem* a_text) {
        qreal const margin = a_text->document()->documentMargin();
        return a_text->mapRectToParent(a_text->boundingRect().adjusted(margin, margin, -margin, -margin));
    };
    QTimeLine* zoom = timeLine("zoom");
    ASSERT_TRUE(zoom);
    for (bool const open : { false, true }) {
        if (open) {
            item->zoomIn();
            // The rectangles are measured after the zoom has ended, not somewhere along its way.
            ASSERT_TRUE(eventWait::until([&] { return zoom->state() == QTimeLine::NotRunning; }));
        }
        QRectF const link = letters(label("настроить"));
        QRectF const name = letters(label("ICQ"));
        QRectF const login = letters(label("войти"));
        EXPECT_FALSE(link.intersects(name)) << open;
        EXPECT_FALSE(link.intersects(login)) << open;
        EXPECT_FALSE(name.intersects(login)) << open;
    }
}

TEST_F(ProtocolItemTest, OnlyTheLeftButtonCounts)
{
    QSignalSpy clicked(item, &CProtocolItem::clicked);
    for (Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton })
        QTest::mouseClick(view.viewport(), button, {}, at({ 36, 40 }));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(item->isConnecting());
}

TEST_F(ProtocolItemTest, CanLoginShakesOnlyOnAChangeToTrue)
{
    QTimeLine* shake = timeLine("shake");
    ASSERT_TRUE(shake);
    // Counts the changes to Running. The comparison adds 1 for such a change and 0 for any other
    // state.
    int runs = 0;
    QObject::connect(
        shake, &QTimeLine::stateChanged, [&](QTimeLine::State a_state) { runs += a_state == QTimeLine::Running; });
    auto const starts = [&] { return runs; };
    item->setCanLogin(true);
    // Already true, so the second call must not start another run.
    item->setCanLogin(true);
    EXPECT_EQ(starts(), 1);
    EXPECT_TRUE(item->canLogin());
    // A time line that is still running ignores start(), so the first shake has to finish before a
    // second one can be counted.
    ASSERT_TRUE(eventWait::until([&] { return shake->state() == QTimeLine::NotRunning; }));
    item->setCanLogin(false);
    item->setCanLogin(true);
    EXPECT_EQ(starts(), 2);
}

TEST_F(ProtocolItemTest, ConnectingLookWidensTheFrameToItsTextAndLoginLookRestoresIt)
{
    QGraphicsRectItem* rect = frame();
    ASSERT_TRUE(rect);
    item->setConnectingStatus(true);
    QGraphicsTextItem* connecting = label("подключаюсь");
    ASSERT_TRUE(connecting);
    EXPECT_TRUE(connecting->font().bold());
    EXPECT_TRUE(connecting->font().italic());
    qreal const textWidth = connecting->boundingRect().width();
    // The frame is never narrower than its usual 73. With a text 90 wide it would reach from -8.5
    // to 81.5, growing equally on both sides so that the centre stays at 36.5.
    EXPECT_DOUBLE_EQ(rect->rect().width(), std::max<qreal>(73, textWidth));
    EXPECT_DOUBLE_EQ(rect->rect().center().x(), 36.5);

    item->setConnectingStatus(true); // the same look again changes nothing
    EXPECT_DOUBLE_EQ(rect->rect().width(), std::max<qreal>(73, textWidth));

    item->setConnectingStatus(false);
    EXPECT_DOUBLE_EQ(rect->rect().width(), 73);
    EXPECT_TRUE(label("войти"));
    EXPECT_FALSE(label("войти")->font().bold());
}

TEST_F(ProtocolItemTest, HoverInConnectingLookDoesNotZoom)
{
    item->setConnectingStatus(true);
    QTimeLine* zoom = timeLine("zoom");
    ASSERT_TRUE(zoom);
    QTest::mouseMove(view.viewport(), at({ 36, 10 }));
    // The zoom's state is read straight after the move, so this catches a zoom started by the
    // hover itself.
    EXPECT_NE(zoom->state(), QTimeLine::Running);
}

TEST_F(ProtocolItemTest, NameIsPlainTextWithTheDescriptionAsTip)
{
    QGraphicsTextItem* name = label("ICQ");
    ASSERT_TRUE(name);
    // The tip carries the description with its tags unchanged, while the name is matched by its
    // plain text.
    EXPECT_EQ(name->toolTip(), "<b>ICQ</b> network");
}

// The slot's name and argument are what the filter connects to. A plain QObject lacks the slot and
// is refused in the last test. Q_OBJECT in a source file is why the moc output is included at the
// end.
class CFilterOwner : public QObject
{
    Q_OBJECT
public slots:
    void onItemClicked(QGraphicsItem* a_item) { clicked.append(a_item); }

public:
    QList<QGraphicsItem*> clicked;
};

// Counts the mouse events that get through to the item, without passing them on to the base class.
class CPressCounter : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override { ++releases; }
};

TEST(SceneEventFilterTest, PressOnTheWatchedItemIsReportedAndKeptFromIt)
{
    QGraphicsScene scene(0, 0, 200, 100);
    CFilterOwner owner;
    auto* watched = new CPressCounter(10, 10, 80, 40);
    scene.addItem(watched);
    auto* filter = new CSceneEventFilter(&owner, &scene);
    // Qt requires a filter item and the item it watches to be in the same scene, so the watched
    // item is added first and the filter is made with that scene.
    watched->installSceneEventFilter(filter);
    QGraphicsView view(&scene);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The point (40, 30) lies inside the watched rectangle, which spans 10 to 90 across and 10 to
    // 50 down.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(QPointF(40, 30)));
    EXPECT_EQ(owner.clicked, QList<QGraphicsItem*> { watched });
    EXPECT_EQ(watched->presses, 0);
    // An empty rectangle keeps the filter from taking up room in the scene itself.
    EXPECT_TRUE(filter->boundingRect().isEmpty());
}

// The check of the connection stays in release builds: an owner that cannot
// take the report is refused at once rather than never told.
TEST(SceneEventFilterTest, AnOwnerWithoutTheSlotIsAnAssertionFailure)
{
    QGraphicsScene scene;
    QObject owner;
    std::string const refused = failedAssertion([&] { new CSceneEventFilter(&owner, &scene); });
    // rfind() with position 0 can match only at the start, so this asks whether the message begins
    // with the failed connect.
    EXPECT_EQ(refused.rfind("assert \"connect(", 0), 0u) << refused;
    // The refused filter must not remain behind in the scene.
    EXPECT_TRUE(scene.items().isEmpty());
}

} // namespace

#include "protocolitem_test.moc"
