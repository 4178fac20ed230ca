/*
 * Drives one message pop-up through the host's pool and checks the cards that messages turn into:
 * their number, places, text, life and reaction to clicks. A test posts messages, jumps the slide
 * to its end when it needs resting positions, and looks cards up by their message in the graphics
 * scene. Outgoing actions are read back from the recording GUI core, and settings are changed
 * through the fixture's world.
 */
#include "fakes/popup_fakes.h"
#include "fakes/popup_host.h"
#include "popupmessageitem.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include <weftline/application/time_seam.h>
#include <zyl/popup/messagepopup.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimeLine>

namespace {

using namespace NSettings::NNotification;

class MessagePopupTest : public testing::Test
{
protected:
    // Two protocol contacts belong to one person and a third to somebody else, so a test can tell
    // what is done per person from what is done per protocol contact.
    MessagePopupTest()
    {
        person = _new_ptr(new CFakeZylContact);
        first = person->add(QStringLiteral("Аня"), QStringLiteral("111"));
        second = person->add(QStringLiteral("Anna"), QStringLiteral("222"));
        other = _new_ptr(new CFakeZylContact);
        stranger = other->add(QStringLiteral("Борис"), QStringLiteral("333"));
    }
    ~MessagePopupTest() override
    {
        // The pop-up goes while the pool and the GUI core still exist. The flush after it runs
        // deletions asked for with deleteLater, which would otherwise wait for an event loop.
        delete popup;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Ptr<CFakeMessage> message(Ptr<ITalker> const& a_from, QString const& a_text)
    {
        return _new_ptr(new CFakeMessage(a_from, a_text));
    }
    void post(Ptr<IMessage> const& a_message)
    {
        // The message is handed over before the pop-up is shown, so the pool places a pop-up that
        // already has its card.
        popup->setNewMessage(a_message);
        host.showPopup(popup);
    }
    // Jumps the time line to its last moment instead of waiting, which leaves the cards at their
    // resting places.
    void finishSlide() { popup->timeLine()->setCurrentTime(popup->timeLine()->duration()); }

    QList<CPopupMessageItem*> cards() const
    {
        QList<CPopupMessageItem*> result;
        for (QGraphicsItem* const item : popup->scene()->items()) {
            // The cast keeps only cards, whatever else the scene holds. The scene returns items by
            // stacking order, not by age, so tests that need a certain card go through cardOf.
            if (auto* const card = dynamic_cast<CPopupMessageItem*>(item))
                result.append(card);
        }
        return result;
    }
    CPopupMessageItem* cardOf(Ptr<IMessage> const& a_message) const
    {
        for (CPopupMessageItem* const card : cards()) {
            if (card->message() == a_message)
                return card;
        }
        // Null tells a test that the message has no card, either because it was pushed out or
        // because it was never shown.
        return nullptr;
    }
    void click(CPopupMessageItem* a_card, Qt::MouseButton a_button)
    {
        // A graphics view takes mouse events on its viewport, so the card's centre is mapped from
        // scene to view coordinates and the press is sent there, not to the view itself.
        QPoint const at = popup->view()->mapFromScene(a_card->sceneBoundingRect().center());
        QTest::mouseClick(popup->view()->viewport(), a_button, Qt::NoModifier, at);
        processPostedEvents();
    }

    CGuiWorld world;
    CPopupHost host;
    Ptr<CFakeZylContact> person;
    Ptr<CFakeContact> first;
    Ptr<CFakeContact> second;
    Ptr<CFakeZylContact> other;
    Ptr<CFakeContact> stranger;
    // Must stay below world, because members are initialised in declaration order and this
    // initialiser reads world.gui.
    QPointer<CMessagePopup> popup = new CMessagePopup(world.gui);
};

} // namespace

TEST_F(MessagePopupTest, showsAtMostThreeCardsStackedFromTheTop)
{
    QList<Ptr<CFakeMessage>> messages;
    for (int index = 0; index < 4; ++index) {
        messages.append(message(stranger, QStringLiteral("text %1").arg(index)));
        post(messages.last());
        // The slide of the fourth message is left unfinished, so that its starting place at y =
        // 150 can be checked before it moves up.
        if (index < 3)
            finishSlide();
    }
    EXPECT_EQ(cards().size(), 3);
    EXPECT_EQ(cardOf(messages[0]), nullptr);
    // The new card starts at the bottom edge.
    EXPECT_EQ(cardOf(messages[3])->pos(), QPointF(2, 150));
    finishSlide();
    int y = 2;
    for (int index = 1; index < 4; ++index) {
        CPopupMessageItem* const card = cardOf(messages[index]);
        EXPECT_EQ(card->pos(), QPointF(2, y)) << index;
        // The next card starts 10 below 0.78 of this one's height. A card 100 high at y = 2 puts
        // the next at 2 + 10 + 78 = 90; the fraction is dropped at each step.
        y = int(y + 10 + 0.78 * card->boundingRect().height());
    }
}

TEST_F(MessagePopupTest, aClickOpensTheSendersConversationOnceAndRemovesAllItsCards)
{
    Ptr<CFakeMessage> const fromFirst = message(first, QStringLiteral("one"));
    Ptr<CFakeMessage> const fromSecond = message(second, QStringLiteral("two"));
    Ptr<CFakeMessage> const fromStranger = message(stranger, QStringLiteral("three"));
    post(fromFirst);
    post(fromSecond);
    post(fromStranger);
    finishSlide();
    // The clicked card comes from the second protocol contact, yet the first one's card must go
    // too, since both belong to the same person. The single request names that person, not the
    // protocol contact.
    click(cardOf(fromSecond), Qt::LeftButton);
    std::vector<CRecordingGuiCore::Request> const requests = world.gui->takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, QStringLiteral("openMessageWindow"));
    EXPECT_EQ(requests[0].subject, Ptr<ISmartObject>(person));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards()[0]->message(), Ptr<IMessage>(fromStranger));
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(MessagePopupTest, aRightClickHidesThePopupAndMarksTheShownMessagesRead)
{
    Ptr<CFakeMessage> const one = message(first, QStringLiteral("one"));
    Ptr<CFakeMessage> const two = message(stranger, QStringLiteral("two"));
    post(one);
    post(two);
    finishSlide();
    click(cardOf(one), Qt::RightButton);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(one->isReaded());
    EXPECT_TRUE(two->isReaded());
    // Hiding keeps the cards and marks both messages read, though only one card was clicked. The
    // pool's list empties because the host hears beforeClose.
    EXPECT_EQ(cards().size(), 2);
    EXPECT_TRUE(world.gui->takeRequests().empty());
    EXPECT_TRUE(host.pool.popups().isEmpty());
}

TEST_F(MessagePopupTest, aCardGoesWhenItsLifeEnds)
{
    // The scale shortens the card's life a thousandfold and is set before the message is posted,
    // so that life is counted under it.
    timeSeam::CScopedScale const fast(0.001);
    post(message(first, QStringLiteral("one")));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_TRUE(eventWait::until([this] { return cards().isEmpty(); }));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(popup->opacityFollowsTimeLine());
}

TEST_F(MessagePopupTest, aNullMessageGivesATestCard)
{
    // Null is legal input here: it yields one card reading "test", not an empty pop-up.
    post(nullptr);
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards()[0]->document()->toPlainText(), QStringLiteral("test"));
}

TEST_F(MessagePopupTest, aMessageFromNoProtocolContactShowsItsTextAlone)
{
    // Without a sender there is no name and no colon before the text, unlike the "Аня: " form a
    // contact's message takes.
    post(message(nullptr, QStringLiteral("system text")));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards()[0]->document()->toPlainText(), QStringLiteral("system text"));
}

TEST_F(MessagePopupTest, peerTextAndAvatarNeverBecomeMarkup)
{
    Ptr<CFakeContact> const hostile = person->add(QStringLiteral("<img src=x>"), QStringLiteral("444"));
    post(message(hostile, QStringLiteral("<b>hi</b>")));
    QTextDocument const* const document = cards()[0]->document();
    // Tags that were parsed as HTML would vanish from the plain text, so finding them there letter
    // by letter proves that both the name and the message were escaped.
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("<img src=x>: ")));
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("<b>hi</b>")));
    QStringList images;
    // Plain text doesn't name images, so the fragments are walked for image formats. The avatar
    // must be the sole image; a second entry would mean that the sender's name had become one.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isImageFormat())
                images.append(fragment.fragment().charFormat().toImageFormat().name());
        }
    }
    EXPECT_EQ(images, QStringList({ QStringLiteral("/avatars/.png") }));
}

TEST_F(MessagePopupTest, withoutAvatarsTheFirstCellStaysEmpty)
{
    world.settings->setSetting(showAvatar, false, groupName);
    post(message(first, QStringLiteral("one")));
    EXPECT_FALSE(cards()[0]->document()->toHtml().contains(QStringLiteral("<img")));
    EXPECT_TRUE(cards()[0]->document()->toPlainText().contains(QStringLiteral("Аня: ")));
}

TEST_F(MessagePopupTest, followsTheSizeAndTransparencySettingsAtOnce)
{
    post(message(first, QStringLiteral("one")));
    EXPECT_EQ(popup->width(), 300);
    // Each change comes after the pop-up is shown and no message follows it, so the new size must
    // come from the setting alone.
    world.settings->setSetting(width, 350, groupName);
    EXPECT_EQ(popup->width(), 350);
    EXPECT_EQ(popup->minimumWidth(), 350);
    world.settings->setSetting(height, 120, groupName);
    EXPECT_EQ(popup->height(), 120);
    world.settings->setSetting(transparency, 50, groupName);
    // Qt keeps window opacity in steps of 1/255, so 0.5 may read back as 127/255, about 0.498; the
    // tolerance is one such step.
    EXPECT_NEAR(popup->windowOpacity(), 0.5, 1.0 / 255);
}

TEST_F(MessagePopupTest, fadesOnlyWhileItHoldsOneCard)
{
    post(message(first, QStringLiteral("one")));
    EXPECT_TRUE(popup->opacityFollowsTimeLine());
    // The second card ends the fade, which would otherwise dim the card already on show.
    post(message(stranger, QStringLiteral("two")));
    EXPECT_FALSE(popup->opacityFollowsTimeLine());
}
