/*
 * Drives the message view of one contact and inspects the resulting page by running scripts in it.
 * The fixture fixes the clock, signs on, opens the window and waits for the page; tests then add
 * messages, account events or settings, wait again, and compare element counts, ids, text or
 * geometry. Block ids follow the order of adding, while the place in the document follows the
 * message time, so the list of ids shows both. The wait between a change and a query is needed
 * because a query sees just what the page holds at that moment.
 */
#include "fakes/fake_message.h"
#include "fakes/messagewindow_world.h"
#include "messagewebview.h"
#include "messagewidget.h"
#include <support/event_wait.h>
#include <weftline/application/time_seam.h>
#include <weftline/application/wall_clock.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/settingnames.h>

#include <QDesktopServices>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records the links that reach the desktop's handler.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    CUrlRecorder()
    {
        // Handlers are registered per scheme and for the whole process. A link of a listed scheme
        // ends in the slot below instead of a real browser or file manager; Qt finds that slot by
        // its name, so renaming it breaks the recording.
        for (char const* scheme : { "http", "https", "file", "javascript", "data", "qrc", "ftp", "mailto" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~CUrlRecorder() override
    {
        // The same list as in the constructor: a scheme left out here would stay registered after
        // the recorder's test.
        for (char const* scheme : { "http", "https", "file", "javascript", "data", "qrc", "ftp", "mailto" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(QUrl const& a_url) { opened.append(a_url); }
};

class MessageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is set before signing on, so that times read during the set-up and message
        // times derived from now() share one known day.
        timeSeam::setCurrentDateTime(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
        world.signOn({ QStringLiteral("300") });
        world.window().openMessageWindow(world.zylContact("300"));
        view = world.view("300");
        waitForPage(view);
    }
    QDateTime now() const { return timeSeam::currentDateTime(); }
    int count(QString const& a_selector)
    {
        // The selector lands between single quotes in the script, so it may hold double quotes but
        // no single ones.
        return pageValue(view, QStringLiteral("document.querySelectorAll('%1').length").arg(a_selector)).toInt();
    }
    // The ids of the message blocks in document order.
    QString order()
    {
        // A NodeList has no map of its own, hence the borrowed one. Cutting four characters
        // removes "mes-": the fixed first block "mes-top" becomes "top", which is why expected
        // lists start with it.
        return pageValue(view,
            QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#Chat div[id^=mes-]'), "
                           "function(e) { return e.id.substring(4); }).join(',')"))
            .toString();
    }
    void arrive(Ptr<IMessage> const& a_message, QDateTime const& a_at)
    {
        // The clock moves before the message is added, so the view handles it at the given time
        // and not at that of the previous arrival.
        timeSeam::setCurrentDateTime(a_at);
        view->addMessage(a_message);
        waitForPage(view);
    }

    MessageWindowWorld world;
    CMessageWebView* view = nullptr;
};

TEST_F(MessageViewTest, MessagesStandInCreationOrder)
{
    Ptr<IContact> const contact = world.contact("300");
    QDateTime const at = now();
    // The ids become 1, 2 and 3 in the order of these calls. Messages 1 and 2 share one time and
    // keep their order of adding; message 3 is ten minutes older and moves ahead of both, right
    // after the top block.
    view->addMessage(fakeIncoming(contact, QStringLiteral("a"), at));
    view->addMessage(fakeIncoming(contact, QStringLiteral("b"), at));
    view->addMessage(fakeIncoming(contact, QStringLiteral("early"), at.addSecs(-600)));
    waitForPage(view);
    EXPECT_EQ(order(), QStringLiteral("top,3,1,2"));
}

// Each block of a long conversation stands in its place, while the page's
// chat element holds few children: a layout or a paint walks them all.
TEST_F(MessageViewTest, ALongConversationKeepsItsOrderInFewChildrenOfTheChat)
{
    Ptr<IContact> const contact = world.contact("300");
    Ptr<ITalker> const account = contact->account();
    // The 120 messages lie at one-second steps from 149 to 30 seconds before now, so none is in
    // the future.
    QDateTime const start = now().addSecs(-150);
    QStringList expected { QStringLiteral("top") };
    for (int i = 1; i <= 120; ++i) {
        // Directions alternate, so no message can join the block of its neighbour.
        view->addMessage(i % 2 ? fakeIncoming(contact, QString::number(i), start.addSecs(i))
                               : fakeOutgoing(contact, account, QString::number(i), start.addSecs(i)));
        expected << QString::number(i);
    }
    // These two are added last but belong elsewhere: one before message 1, the other half a second
    // after message 60 and before 61.
    view->addMessage(fakeIncoming(contact, QStringLiteral("early"), start.addSecs(-5)));
    view->addMessage(fakeIncoming(contact, QStringLiteral("middle"), start.addSecs(60).addMSecs(500)));
    waitForPage(view);
    // As the 121st and 122nd messages added they carry those ids, wherever they stand. The second
    // position is looked up after the first insertion, which has already shifted "60" by one.
    expected.insert(1, QStringLiteral("121"));
    expected.insert(expected.indexOf(QStringLiteral("60")) + 1, QStringLiteral("122"));
    EXPECT_EQ(order(), expected.join(QLatin1Char(',')));
    // The top block and one for each of the 122 messages.
    EXPECT_EQ(count(QStringLiteral(".zyl-tree")), 123);
    // Fewer than 10 children for 123 blocks means that the blocks sit inside a few wrapping
    // elements and not directly under the chat.
    EXPECT_LT(pageValue(view, QStringLiteral("document.getElementById('Chat').childNodes.length")).toInt(), 10);
}

TEST_F(MessageViewTest, IncomingMessagesGroupWithinTheGap)
{
    Ptr<IContact> const contact = world.contact("300");
    QDateTime const start = now();
    // Messages at 0, 100 and 200 seconds, each 100 after the one before.
    for (int i = 0; i < 3; ++i)
        arrive(fakeIncoming(contact, QString::number(i), start.addSecs(100 * i)), start.addSecs(100 * i));
    EXPECT_EQ(count(QStringLiteral(".zyl-tree")), 2); // the top block and one tree
    // The first message stands in the tree itself; the two that joined it are the nodes.
    EXPECT_EQ(count(QStringLiteral(".zyl-node")), 2);
    // This one comes 200 seconds after its predecessor, past the gap, and opens a new tree.
    arrive(fakeIncoming(contact, QStringLiteral("later"), start.addSecs(400)), start.addSecs(400));
    EXPECT_EQ(count(QStringLiteral(".zyl-tree")), 3);
}

TEST_F(MessageViewTest, StatusChangesBecomeServiceLines)
{
    // Shortens the waits that run on the time seam to a hundredth, so that a status settles well
    // within the polling below.
    timeSeam::CScopedScale const fast(0.01);
    Ptr<IContact> const contact = world.contact("300");
    IFakeConnectionControl& connection = world.lastConnection();
    connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Away));
    QString const caption = world.zylContact("300")->caption();
    QString const told = QStringLiteral("Контакт %1 изменил статус на \"Отошел\"").arg(caption);
    // The line is not there as soon as the event is sent: the status has to settle first, so the
    // page is polled until the text shows up.
    ASSERT_TRUE(eventWait::until([&] {
        return pageValue(view, QStringLiteral("document.getElementById('Chat').textContent")).toString().contains(told);
    }));
    // Reporting the status the contact already has must add nothing: the count stays at the top
    // block and the one service line.
    connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(ContactStatus::Away));
    settleEvents();
    waitForPage(view);
    EXPECT_EQ(count(QStringLiteral(".zyl-tree")), 2);

    // A service line ends the grouping, so the next incoming message gets a tree of its own.
    arrive(fakeIncoming(contact, QStringLiteral("после"), now()), now());
    EXPECT_EQ(count(QStringLiteral(".zyl-tree")), 3);
}

// An outage of our own connection takes every contact through an unknown
// status and back: no change of the contact's, and no line. A change the
// contact makes afterwards is told.
TEST_F(MessageViewTest, AnOutageOfOurOwnConnectionAddsNoServiceLine)
{
    timeSeam::CScopedScale const fast(0.01);
    IFakeConnectionControl& connection = world.lastConnection();
    auto const toldStatuses = [this] {
        // Collects each told status in page order, joined by a bar. A script match without a hit
        // gives null, hence the empty array as a fallback, which makes the result an empty string.
        return pageValue(view,
            QStringLiteral("(document.getElementById('Chat').textContent.match(/изменил статус на \"[^\"]*\"/g)"
                           " || []).join('|')"))
            .toString();
    };
    auto const presence = [&](ContactStatus::EValue a_status) {
        connection.account()->onContactStatusChanged(QStringLiteral("300"), ContactStatus(a_status));
        settleEvents();
    };
    // Counts the status requests recorded by the fake connection. The log is cumulative, so a
    // caller compares two readings instead of expecting a fixed number.
    auto const setStatusCalls = [&] {
        int count = 0;
        for (FakeCall const& call : connection.calls())
            count += call.operation == QLatin1String("setStatus");
        return count;
    };
    // A first told status gives the test its baseline and proves that lines do appear, so that
    // silence during the outage means something.
    presence(ContactStatus::Online);
    ASSERT_TRUE(eventWait::until([&] { return toldStatuses() == QStringLiteral("изменил статус на \"В сети\""); }));

    // Read before the loss: a higher count later shows that a new sign-on attempt has begun, and
    // only then is there a network step to complete.
    int const attempts = setStatusCalls();
    connection.loseConnection(NZylNetwork::NErrors::NetworkError);
    settleEvents();
    ASSERT_TRUE(eventWait::until([&] { return setStatusCalls() > attempts; }));
    connection.completeNetwork();
    settleEvents();
    {
        // Between the list's load and the presence no settling ends,
        // however slow the machine.
        timeSeam::CScopedScale const slow(1000);
        // Replays what a sign-on delivers, in its order: group, contact, end of the list, and then
        // the contact's presence, the same Online as before the outage.
        connection.account()->onGroupAdded(1, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
        connection.account()->onContactAdded(QStringLiteral("300"), 1, {}, 0);
        connection.account()->onContactListLoaded();
        settleEvents();
        presence(ContactStatus::Online);
    }

    // The slow scale ended with its block, so waits are short again and this real change can
    // settle.
    presence(ContactStatus::Away);
    ASSERT_TRUE(eventWait::until([&] { return toldStatuses().contains(QStringLiteral("Отошел")); }));
    // Exactly two entries: a line caused by the outage would stand between them as a third.
    // Waiting for the last one first keeps this from being read too early.
    EXPECT_EQ(toldStatuses().toStdString(), "изменил статус на \"В сети\"|изменил статус на \"Отошел\"");
}

TEST_F(MessageViewTest, AVariantChangeRebuildsThePageAndAThemeChangeDoesNot)
{
    Ptr<IContact> const contact = world.contact("300");
    // The later message is added first and gets id 1, the earlier one id 2, so the order 2,1 marks
    // a page filled by single additions.
    view->addMessage(fakeIncoming(contact, QStringLiteral("second"), now()));
    view->addMessage(fakeIncoming(contact, QStringLiteral("first"), now().addSecs(-1000)));
    waitForPage(view);
    EXPECT_EQ(order(), QStringLiteral("top,2,1"));
    world.settings->setSharedSetting(
        NSettings::NMessageWindow::theme, QStringLiteral("ZYL"), NSettings::NMessageWindow::groupName);
    settleEvents();
    waitForPage(view);
    // Unchanged ids mean that the page was left alone: a rebuild would have numbered the blocks
    // anew.
    EXPECT_EQ(order(), QStringLiteral("top,2,1"));
    world.settings->setSharedSetting(
        NSettings::NMessageWindow::themeVariant, QStringLiteral("Compact.css"), NSettings::NMessageWindow::groupName);
    settleEvents();
    waitForPage(view);
    // The rebuild adds the messages again in order of time, so the ids now rise down the page.
    // This renumbering is the sign of a rebuild that the test relies on.
    EXPECT_EQ(order(), QStringLiteral("top,1,2"));
    // The variant's file was found; a missing one would have left a warning here.
    EXPECT_TRUE(world.gui->warnings.isEmpty());
}

TEST_F(MessageViewTest, AMissingVariantWarnsOnceAndImportsTheMainSheet)
{
    world.settings->setSharedSetting(
        NSettings::NMessageWindow::themeVariant, QStringLiteral("None.css"), NSettings::NMessageWindow::groupName);
    settleEvents();
    waitForPage(view);
    QString const root = world.paths->messageThemes() + QStringLiteral("ZYL/Contents/Resources/");
    // Comparing the whole list checks the count as well: a second warning for the same file would
    // fail. Each entry joins title and text with a bar, and the text names the full path that was
    // tried.
    EXPECT_EQ(world.gui->warnings,
        QStringList { QStringLiteral("Ошибка стиля окна сообшений|не удается найти файл ") + root
            + QStringLiteral("Variants/None.css") });
    // Without the variant the page still gets a style, imported from the theme's main sheet.
    EXPECT_TRUE(pageValue(view, QStringLiteral("document.getElementById('mainStyle').textContent"))
                    .toString()
                    .contains(QStringLiteral("main.css")));
}

// The body keeps its white space: nothing around the smile's picture may
// break the line it stands on.
TEST_F(MessageViewTest, ASmileStandsAfterItsWordOnOneLine)
{
    // Wide enough for the word and the picture, so a break between them could not come from lack
    // of room.
    view->window()->resize(600, 400);
    view->addMessage(fakeFormatted(
        world.contact("300"), QStringLiteral("<mm><p>Привет <sm a=\"smile\" v=\":)\">:)</sm></p></mm>"), now()));
    waitForPage(view);
    // Fatal on failure, since the script below reads the picture's box and would have no element
    // to ask.
    ASSERT_EQ(count(QStringLiteral("#mes-1 .body img.zylsmileclass")), 1);
    // innerText follows the rendered layout, so a block or a line break around the picture would
    // show as a newline; textContent would not tell.
    EXPECT_FALSE(pageValue(view, QStringLiteral("document.querySelector('#mes-1 .body').innerText"))
                     .toString()
                     .contains(QLatin1Char('\n')));
    // Finds the text node that holds the word and compares its box with the picture's. They share
    // a line if they overlap vertically, and the picture follows the word if its left edge is not
    // before the word's right edge, with one pixel allowed for rounding.
    EXPECT_TRUE(pageValue(view,
        QStringLiteral("(function() {"
                       "  var body = document.querySelector('#mes-1 .body');"
                       "  var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, null, false);"
                       "  var word = walker.nextNode();"
                       "  while (word && word.data.indexOf('Привет') < 0) word = walker.nextNode();"
                       "  var range = document.createRange();"
                       "  range.selectNodeContents(word);"
                       "  var text = range.getBoundingClientRect();"
                       "  var smile = body.querySelector('img.zylsmileclass').getBoundingClientRect();"
                       "  return smile.top < text.bottom && smile.bottom > text.top && smile.left >= text.right - 1;"
                       "})()"))
                    .toBool());
}

// A word longer than the page's width breaks at its edge: the page gets no
// horizontal scroll bar and no part of the word is cut off.
TEST_F(MessageViewTest, AnUnbrokenLongWordBreaksAtThePagesEdge)
{
    view->window()->resize(400, 300);
    // Even at 3 pixels a letter this takes 420, more than the 400 of the window, and it holds no
    // space to break at.
    QString const word(140, QLatin1Char('w'));
    view->addMessage(fakeFormatted(world.contact("300"), QStringLiteral("<mm><p>%1</p></mm>").arg(word), now()));
    waitForPage(view);
    ASSERT_EQ(count(QStringLiteral("#mes-1 .body")), 1);
    // A scroll width above the window's inner width would mean that content sticks out sideways.
    EXPECT_LE(pageValue(view, QStringLiteral("document.body.scrollWidth")).toInt(),
        pageValue(view, QStringLiteral("window.innerWidth")).toInt());
    // One box for each line the word takes.
    EXPECT_GE(pageValue(view,
                  QStringLiteral("(function() {"
                                 "  var range = document.createRange();"
                                 "  range.selectNodeContents(document.querySelector('#mes-1 .body'));"
                                 "  return range.getClientRects().length;"
                                 "})()"))
                  .toInt(),
        2);
}

// A smile's code takes no room beside its picture and stands in its place
// once the pictures are switched off. It is no positioned element: each of
// those is a layer that every paint of the page walks, so that a long
// conversation with smiles painted ever slower.
TEST_F(MessageViewTest, ASmilesCodeIsHiddenInItsLineWithoutALayer)
{
    view->window()->resize(600, 400);
    view->addMessage(fakeFormatted(
        world.contact("300"), QStringLiteral("<mm><p>Привет <sm a=\"smile\" v=\":)\">:)</sm></p></mm>"), now()));
    waitForPage(view);
    QString const code = QStringLiteral("document.querySelector('#mes-1 .body span.zylsmileclassdescr')");
    // Appends a property or call to the lookup of the code's element, so each query finds the
    // element afresh in the page.
    auto const value = [&](QString const& a_expression) { return pageValue(view, code + a_expression); };
    // The code has to be in the document although it takes no width; otherwise the zero below
    // would prove nothing about hiding.
    EXPECT_TRUE(value(QStringLiteral(".textContent")).toString().contains(QStringLiteral(":)")));
    EXPECT_EQ(value(QStringLiteral(".getBoundingClientRect().width")).toInt(), 0);
    EXPECT_EQ(pageValue(view, QStringLiteral("getComputedStyle(%1).position").arg(code)).toString(),
        QStringLiteral("static"));
    // The style sheet switches on this class of the body. No wait is needed after it: asking for a
    // box makes the page bring its layout up to date first.
    pageValue(view, QStringLiteral("document.body.className = 'bodynoimg'"));
    EXPECT_GT(value(QStringLiteral(".getBoundingClientRect().width")).toInt(), 0);
    // The picture gives up its room in exchange, so code and picture are not shown side by side.
    EXPECT_EQ(
        pageValue(view, QStringLiteral("document.querySelector('#mes-1 img.zylsmileclass').offsetWidth")).toInt(), 0);
}

TEST_F(MessageViewTest, HostileTextStaysText)
{
    // Stands before any link is clicked, so that a link let through is recorded here and opens
    // nothing on the machine.
    CUrlRecorder recorder;
    Ptr<IContact> const contact = world.contact("300");
    // This caption would close a quoted attribute and open a bold element if it went into the
    // markup unescaped.
    world.lastConnection().account()->onContactUpdated(
        QStringLiteral("300"), { { QStringLiteral("caption"), QStringLiteral("\"><b>x") } }, 0);
    settleEvents();
    // Makes sure the caption reached the contact unchanged; a filtered one would let the checks
    // below pass for the wrong reason.
    ASSERT_EQ(world.zylContact("300")->caption(), QStringLiteral("\"><b>x"));
    QString const text = QStringLiteral("<script>window.probe=1</script><img src=x onerror=window.probe=2>");
    // The text is escaped once for the message's own markup, so after parsing it is plain text
    // with real angle brackets. The character U+2028 counts as a line end inside JavaScript string
    // literals before ES2019 and would break a script that carried it raw.
    Ptr<IMessage> const message = fakeFormatted(contact,
        QStringLiteral("<mm><p>") + text.toHtmlEscaped()
            + QStringLiteral(" <link>javascript:alert(1)</link> <link>https://example.org/a</link>\u2028x</p></mm>"),
        now());
    view->addMessage(message);
    waitForPage(view);
    // None of the tags from the text or the caption became an element.
    EXPECT_EQ(count(QStringLiteral("#Chat script")), 0);
    EXPECT_EQ(count(QStringLiteral("#Chat img[onerror]")), 0);
    EXPECT_EQ(count(QStringLiteral("#Chat b")), 0);
    // The script sets the probe to 1 and the image's error handler to 2, so an undefined probe
    // shows that neither ran.
    EXPECT_TRUE(pageValue(view, QStringLiteral("typeof window.probe == 'undefined'")).toBool());
    EXPECT_TRUE(pageValue(view, QStringLiteral("document.querySelector('#mes-1 .body').textContent"))
                    .toString()
                    .startsWith(text));
    EXPECT_EQ(pageValue(view, QStringLiteral("document.querySelector('#mes-1 .sender').textContent")).toString(),
        QStringLiteral("\"><b>x"));
    // Of the two link elements only the https one became an anchor; the javascript one is left as
    // text.
    EXPECT_EQ(count(QStringLiteral("#mes-1 a")), 1);

    // These go straight to the click handler, past the page's own filtering: a script, a local
    // file and a relative address with no scheme. None may reach the desktop.
    view->onLinkClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    view->onLinkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    view->onLinkClicked(QUrl(QStringLiteral("data.html")));
    EXPECT_TRUE(recorder.opened.isEmpty());
    // Takes the address from the page itself, so the whole way from the message to the desktop is
    // covered. The recorder holds this one link and nothing of the three before.
    view->onLinkClicked(QUrl(pageValue(view, QStringLiteral("document.querySelector('#mes-1 a').href")).toString()));
    EXPECT_EQ(recorder.opened, QList<QUrl> { QUrl(QStringLiteral("https://example.org/a")) });
}

// A flood from one contact: the page keeps the latest messages, in whole
// blocks of a bounded size, and the oldest leave it for good.
TEST_F(MessageViewTest, AFloodKeepsTheLatestMessagesInThePageAndDropsTheOldest)
{
    Ptr<IContact> const contact = world.contact("300");
    QDateTime const start = now().addSecs(-100);
    constexpr int kFlood = 1250;
    // At 50 ms apart the flood spans 62.5 seconds and ends before now, so by time alone
    // neighbouring messages would all group together.
    for (int i = 1; i <= kFlood; ++i)
        view->addMessage(fakeIncoming(contact, QString::number(i), start.addMSecs(50 * i)));
    waitForPage(view);
    // The top block's id has the same prefix and is no message, hence the 1 taken off.
    int const kept = count(QStringLiteral("#Chat div[id^=mes-]")) - 1;
    // Up to 1000 messages may stay, but since they leave in whole blocks the number can fall
    // somewhat below that, down to 900 here.
    EXPECT_LE(kept, 1000);
    EXPECT_GE(kept, 900);
    QStringList latest { QStringLiteral("top") };
    // The kept ones must be the newest without a hole: with 950 kept, the first would be 1250 -
    // 950 + 1 = 301.
    for (int i = kFlood - kept + 1; i <= kFlood; ++i)
        latest << QString::number(i);
    EXPECT_EQ(order(), latest.join(QLatin1Char(',')));
    // The top block and at least nine more: messages this close would share one tree if its size
    // had no limit.
    EXPECT_GT(count(QStringLiteral(".zyl-tree")), 9) << "a block holds a bounded share";
    EXPECT_LT(pageValue(view, QStringLiteral("document.getElementById('Chat').childNodes.length")).toInt(), 10);

    view->refreshStyle();
    waitForPage(view);
    EXPECT_EQ(count(QStringLiteral("#Chat div[id^=mes-]")) - 1, kept) << "what left the page does not come back";
    // The rebuild numbers from 1 again, so the last block's id equals the number kept, and it must
    // still hold the text of message 1250.
    EXPECT_TRUE(pageValue(view, QStringLiteral("document.getElementById('mes-%1').textContent").arg(kept))
                    .toString()
                    .contains(QString::number(kFlood)));
}

// Long messages: the page keeps what its characters allow, in whole blocks
// of the latest messages, however few messages that is; 1,100 messages of
// 60,000 characters held 530-600 MB in the page.
TEST_F(MessageViewTest, LongMessagesKeepThePageWithinItsLength)
{
    Ptr<IContact> const contact = world.contact("300");
    QDateTime const start = now().addSecs(-100);
    constexpr int kFlood = 120;
    constexpr int kLength = 50000;
    // 120 messages of 50,000 characters make 6,000,000, three times what the page may hold, though
    // their number is far below the limit on messages. The leading number tells them apart.
    for (int i = 1; i <= kFlood; ++i) {
        QString const text = QString::number(i) + QString(kLength, QLatin1Char('x'));
        view->addMessage(fakeIncoming(contact, text, start.addMSecs(50 * i)));
    }
    waitForPage(view);
    int const kept = count(QStringLiteral("#Chat div[id^=mes-]")) - 1;
    int const shown = pageValue(view, QStringLiteral("document.getElementById('Chat').textContent.length")).toInt();
    // Leaves by whole blocks, so the page may exceed the bound by up to five messages: at most
    // 2,250,000 characters.
    EXPECT_LE(shown, 2000000 + 5 * kLength);
    // At least half of what would fit: 2,000,000 / 50,000 / 2 = 20 messages.
    EXPECT_GE(kept, 2000000 / kLength / 2);
    QStringList latest { QStringLiteral("top") };
    for (int i = kFlood - kept + 1; i <= kFlood; ++i)
        latest << QString::number(i);
    EXPECT_EQ(order(), latest.join(QLatin1Char(',')));
    EXPECT_GT(count(QStringLiteral(".zyl-tree")), 4) << "a block holds a bounded share";

    // One message past the whole bound is all the page holds, cut to it
    // with a note; the message itself stays whole.
    Ptr<IMessage> const longest = fakeIncoming(contact, QString(2100000, QLatin1Char('y')), now());
    // Newer than the whole flood and longer than the bound on its own, so everything before it has
    // to leave.
    arrive(longest, now().addSecs(1));
    EXPECT_EQ(count(QStringLiteral("#Chat div[id^=mes-]")) - 1, 1);
    int const cut = pageValue(view, QStringLiteral("document.getElementById('Chat').textContent.length")).toInt();
    // The length read here includes the note and the other text around the body, and still may not
    // pass the bound; the lower limit shows that the cut takes no more than 10,000 characters
    // beyond need.
    EXPECT_LE(cut, 2000000);
    EXPECT_GE(cut, 1990000);
    // The id is 121: numbering goes on after the messages added before, even though their blocks
    // are gone.
    EXPECT_EQ(
        pageValue(view, QStringLiteral("document.querySelector('#mes-%1 .zylcutnote').textContent").arg(kFlood + 1))
            .toString(),
        QStringLiteral("Сообщение показано не целиком: полностью оно есть в истории"));
    EXPECT_EQ(longest->text().size(), 2100000);
}

// One message of 30,000 smiles put 60,000 elements in the page, 5 s of the
// GUI thread and 164 MB: past a bound the codes stay text.
TEST_F(MessageViewTest, AMessageOfSmilesPutsABoundedNumberOfElementsInThePage)
{
    QString const smile = QStringLiteral("<sm a=\"smile\" v=\":)\">smile</sm>");
    // All the smiles stand in one message, so neither the limit on messages nor dropping old
    // blocks can help; the bound has to work inside the body.
    view->addMessage(fakeFormatted(
        world.contact("300"), QStringLiteral("<mm><p>") + smile.repeated(30000) + QStringLiteral("</p></mm>"), now()));
    waitForPage(view);
    EXPECT_LE(count(QStringLiteral("#mes-1 .body *")), 210);
    // A lower limit as well: the first smiles are still drawn, so switching pictures off
    // altogether would fail.
    EXPECT_GE(count(QStringLiteral("#mes-1 .body img.zylsmileclass")), 50);
    // Each of the 30,000 smiles leaves at least the two characters of ":)", 60,000 in all, so
    // those past the bound are shown as text and not dropped.
    EXPECT_GE(
        pageValue(view, QStringLiteral("document.querySelector('#mes-1 .body').textContent.length")).toInt(), 60000);
}

} // namespace

#include "view_test.moc"
