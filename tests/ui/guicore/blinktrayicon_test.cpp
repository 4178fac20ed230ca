/*
 * Follows the tray icon from the first contact with unread messages to the last one. addSender
 * gives the contact an entry in the context menu, and the contact's update signal removes it once
 * nothing is unread. The icon itself shows or hides in a later turn of the event loop, so the
 * tests change a contact, call changed and then turn before they look at the visibility.
 */
#include "blinktrayicon.h"
#include "support/event_wait.h"
#include "support/fakes/null_contactlist.h"
#include "support/qt_printers.h"
#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A Zyl contact whose caption and unread state the test sets.
class CWaitingContact : public CNullZylContact
{
public:
    explicit CWaitingContact(QString a_caption)
        : name(std::move(a_caption))
    {
    }
    QString caption() const override { return name; }
    bool hasNewMessages() const override { return unread; }
    // Setting the fields alone tells nobody; this signal is what makes the icon look at the
    // contact again.
    void changed() { emit updateProperties(); }

    QString name;
    bool unread = true;
};

class BlinkTrayIconTest : public testing::Test
{
protected:
    BlinkTrayIconTest()
    {
        // The icon member is built before this body runs, so it gets the path before the file
        // exists; the file is there by the time a test adds a sender.
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        picture.save(folder.filePath(QStringLiteral("blinkicon.png")));
    }
    QList<QAction*> entries() const { return icon.contextMenu()->actions(); }
    // The icon shows or hides as the event loop turns.
    void turn() { QCoreApplication::sendPostedEvents(&icon, QEvent::MetaCall); }

    // Declared before the icon, whose initialiser needs its path.
    QTemporaryDir folder;
    CBlinkTrayIcon icon { nullptr, folder.filePath(QStringLiteral("blinkicon.png")) };
    Ptr<CWaitingContact> anna = _new_ptr(new CWaitingContact(QStringLiteral("Аня")));
    Ptr<CWaitingContact> boris = _new_ptr(new CWaitingContact(QStringLiteral("Борис")));
};

} // namespace

TEST_F(BlinkTrayIconTest, theFirstSenderShowsThePictureThenBlinks)
{
    timeSeam::CScopedScale const fast(0.01);
    EXPECT_FALSE(icon.isVisible());
    icon.addSender(anna);
    // Delivers just the calls queued for the icon, so no timer runs and the first picture can be
    // checked before a blink takes it away.
    turn();
    EXPECT_TRUE(icon.isVisible());
    EXPECT_FALSE(icon.icon().isNull());
    // Blinking swaps the picture for a null icon and back, so both changes are awaited in this
    // order.
    EXPECT_TRUE(eventWait::until([this] { return icon.icon().isNull(); }));
    EXPECT_TRUE(eventWait::until([this] { return !icon.icon().isNull(); }));
}

TEST_F(BlinkTrayIconTest, aContactAddedTwiceHasOneEntryWithItsFirstCaption)
{
    icon.addSender(anna);
    // The second addSender finds the contact already listed and leaves its entry as it was, old
    // caption included.
    anna->name = QStringLiteral("Анна");
    icon.addSender(anna);
    icon.addSender(boris);
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries()[0]->text(), QStringLiteral("Аня"));
    EXPECT_EQ(entries()[1]->text(), QStringLiteral("Борис"));
}

TEST_F(BlinkTrayIconTest, aSenderLeavesAtItsFirstUpdateWithoutUnreadMessages)
{
    icon.addSender(anna);
    icon.addSender(boris);
    // An update while messages are still unread must not remove the entry.
    anna->changed();
    EXPECT_EQ(entries().size(), 2);
    anna->unread = false;
    anna->changed();
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries()[0]->text(), QStringLiteral("Борис"));
    EXPECT_EQ(icon.anySender(), Ptr<IZylContact>(boris));
    // One sender is left, so the turn must keep the icon; after the last one leaves, the next turn
    // hides it.
    turn();
    EXPECT_TRUE(icon.isVisible());
    boris->unread = false;
    boris->changed();
    EXPECT_TRUE(entries().isEmpty());
    turn();
    EXPECT_FALSE(icon.isVisible());
    EXPECT_FALSE(icon.anySender());
    // Deferred deletions wait for an event loop; this carries them out while the fixture still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BlinkTrayIconTest, aSenderReadInTheTurnThatAddedItNeverShowsTheIcon)
{
    icon.addSender(anna);
    // Showing waits for the turn, so a contact read before it leaves nothing to show.
    EXPECT_FALSE(icon.isVisible());
    anna->unread = false;
    anna->changed();
    turn();
    EXPECT_FALSE(icon.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BlinkTrayIconTest, afterTheLastSenderTheIconStopsBlinking)
{
    timeSeam::CScopedScale const fast(0.01);
    icon.addSender(anna);
    turn();
    anna->unread = false;
    anna->changed();
    turn();
    ASSERT_FALSE(icon.isVisible());
    // Either state will do after hiding; it must just stay the same from here on.
    bool const blank = icon.icon().isNull();
    int changes = 0;
    // Ten blink intervals at this scale.
    EXPECT_FALSE(QTest::qWaitFor(
        [&] {
            // Counts each look that differs from the first state. Returning false keeps the wait
            // going, with events processed, for its full 70 ms, which is 7 ms an interval.
            changes += icon.icon().isNull() != blank;
            return false;
        },
        70));
    EXPECT_EQ(changes, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BlinkTrayIconTest, anEntryOpensExactlyItsContact)
{
    icon.addSender(anna);
    icon.addSender(boris);
    QSignalSpy triggered(&icon, &CBlinkTrayIcon::contactTriggered);
    // Entries stand in the order of adding, so the second one has to report the second contact.
    entries()[1]->trigger();
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(triggered[0][0].value<ZylContactPtr>(), Ptr<IZylContact>(boris));
}
