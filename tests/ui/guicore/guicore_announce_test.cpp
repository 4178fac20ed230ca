/*
 * Checks how the GUI core announces what comes in over a connected account: messages by sound,
 * blinking tray icon, pop-up card and message window, requests by pop-ups whose buttons answer
 * them. A test feeds the fake connection, settles the posted events and reads the traces: the
 * sound spy, the plug-in record, the GUI core's pop-ups and the protocol's list of answers. The
 * fixture connects before it starts to count, so what connecting caused does not show up in the
 * results. Limits over time are tested by moving the monotonic clock by hand.
 */
#include "blinktrayicon.h"
#include "fakes/guicore_world.h"
#include "messagepool/messagepool.h"
#include "popupmessageitem.h"
#include "requestdesk.h"
#include "support/qt_printers.h"
#include "zylcontact.h"
#include <weftline/application/monotonic_clock.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/irequest.h>
#include <zyl/popup/messagepopup.h>
#include <zyl/popup/questionpopup.h>
#include <zyl/popup/requestpopup.h>
#include <zyl/popup/waitingrequestspopup.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/settings/settingnames.h>
#include <zyl/soundcore/soundcore.h>

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The world connected, with the contact "300" of the account "100".
class GuiCoreAnnounceTest : public testing::Test
{
protected:
    GuiCoreAnnounceTest()
        : connection(world.connectWithContact300())
    {
        // Drops the plug-in calls made while connecting.
        world.plugins.take();
    }

    // Searches the protocol contacts of each Zyl contact for the uin and answers that Zyl contact,
    // or an empty Ptr when none has it.
    Ptr<IZylContact> contact300() const
    {
        for (Ptr<NKernel::CZylContact> const& person : world.kernel.zylAccount->allZylContacts()) {
            for (Ptr<IIterator<IContact>> it = person->contactsIterator(); it->isValid(); it->next()) {
                if (it->value()->uin() == QLatin1String("300"))
                    return Ptr<IZylContact>(person);
            }
        }
        return Ptr<IZylContact>();
    }
    void receive(QString const& a_text)
    {
        // Enters where a protocol reports a received message. The text travels as bytes, so its
        // encoding must match the charset given beside it.
        connection.account()->onMessageReceived(QStringLiteral("300"),
            { { QStringLiteral("msgText"), a_text.toUtf8() },
                { QStringLiteral("msgFomat"), QStringLiteral("text/plain") },
                { QStringLiteral("charset"), QStringLiteral("utf-8") } });
        settleGuiCoreEvents();
    }
    // Counts the message cards in the pop-up's scene, where other items add nothing. A pop-up that
    // is missing or hidden counts as 0, even if its scene still holds cards.
    int cards() const
    {
        CMessagePopup* const popup = world.gui->messagePopup();
        if (!popup || !popup->isVisible())
            return 0;
        int count = 0;
        for (QGraphicsItem* const item : popup->scene()->items())
            count += dynamic_cast<CPopupMessageItem*>(item) ? 1 : 0;
        return count;
    }
    QStringList addedMessages() const { return world.plugins.calls.filter(QStringLiteral("addMessage")); }
    // The protocol's list keeps growing, so this takes its tail: with answersBefore at 2 and five
    // answers given, the last three.
    QStringList newAnswers() const { return world.control->requestAnswers().mid(answersBefore); }

    GuiCoreWorld world;
    IFakeConnectionControl& connection;
    // Members are initialised in the order they are declared. The spy and the count below
    // therefore start after the connection is made, and must stay below world and connection.
    QSignalSpy sounds { dynamic_cast<CSoundCore*>(world.gui->soundCore().get()), &CSoundCore::playSoundSignal };
    int answersBefore = world.control->requestAnswers().size();
};

} // namespace

TEST_F(GuiCoreAnnounceTest, anIncomingMessageSoundsBlinksPopsUpAndReachesTheMessageWindow)
{
    Ptr<IZylContact> const person = contact300();
    ASSERT_TRUE(person);
    receive(QStringLiteral("Привет"));

    ASSERT_EQ(sounds.count(), 1);
    EXPECT_EQ(sounds.first().first().toString(), world.paths->soundsPath() + QStringLiteral("Default/newmessage.wav"));
    EXPECT_EQ(world.gui->blinkIcon()->anySender(), person);
    EXPECT_EQ(cards(), 1);
    ASSERT_EQ(world.plugins.addedMessages.size(), 1);
    EXPECT_TRUE(world.plugins.addedMessages.first()->isIncoming());
}

TEST_F(GuiCoreAnnounceTest, noPopupWhileTheSendersTabIsCurrentInTheActiveMessageWindow)
{
    // Both conditions are needed to hold the card back: the sender's tab is current, and the
    // window is active. Sound, blinking and the message window go on as usual.
    world.plugins.currentContact = contact300();
    world.plugins.messageWindowActive = true;
    receive(QStringLiteral("Привет"));
    EXPECT_EQ(cards(), 0);
    EXPECT_EQ(sounds.count(), 1);
    EXPECT_EQ(world.gui->blinkIcon()->anySender(), contact300());
    EXPECT_EQ(world.plugins.addedMessages.size(), 1);

    // The same tab in a window that is not active does pop up.
    world.plugins.messageWindowActive = false;
    // One card, not two: the first message was not kept back to be shown later.
    receive(QStringLiteral("Ещё"));
    EXPECT_EQ(cards(), 1);
}

TEST_F(GuiCoreAnnounceTest, anOutgoingMessageOnlyReachesTheMessageWindow)
{
    // Made through the message pool's factory, not the connection, as a message written on this
    // side.
    world.kernel.core->messagePool()->messageFactory()->createOutgoing(contact300(),
        QStringLiteral("<mm><p>Привет</p></mm>"), IMessageFactory::CreateMessageFlags(), CFlagsContainer());
    settleGuiCoreEvents();
    EXPECT_EQ(world.plugins.addedMessages.size(), 1);
    EXPECT_EQ(sounds.count(), 0);
    EXPECT_FALSE(world.gui->blinkIcon()->anySender());
    EXPECT_EQ(cards(), 0);
}

TEST_F(GuiCoreAnnounceTest, switchedOffNoticesShowNoPopupButTheRestGoesOn)
{
    world.settings->setSetting(
        NSettings::NNotification::newMessageNotification, false, NSettings::NNotification::groupName);
    // The spy shows that the notice does not go out to an external notifier instead.
    QSignalSpy notices(world.gui.get(), &CGuiCore::notify);
    receive(QStringLiteral("Привет"));
    EXPECT_EQ(cards(), 0);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(sounds.count(), 1);
    EXPECT_EQ(world.plugins.addedMessages.size(), 1);
}

TEST_F(GuiCoreAnnounceTest, anExternalNotifierGetsTheZylContactsCaptionTextAndAvatar)
{
    // Set as a shared setting, while the notification switches in the other tests go through
    // setSetting().
    world.settings->setSharedSetting(
        NSettings::NNotifyPlugin::useExternalNotifyEngine, true, NSettings::NNotifyPlugin::groupName);
    QSignalSpy notices(world.gui.get(), &CGuiCore::notify);
    Ptr<IZylContact> const person = contact300();
    ASSERT_TRUE(person);
    receive(QStringLiteral("Привет"));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().value(0).toString(), person->caption());
    EXPECT_EQ(notices.first().value(1).toString(), QStringLiteral("Привет"));
    EXPECT_EQ(notices.first().value(2).toString(), world.paths->avatar(person->avatar(), true));
    // The external notifier takes the place of the card; the two are not shown together.
    EXPECT_EQ(cards(), 0);

    // An empty message asks for a sample notice with fixed texts and no avatar. The spy still
    // holds the first notice, hence 2.
    world.gui->popupMessage(Ptr<IMessage>());
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(
        notices.last(), (QList<QVariant> { QStringLiteral("Test caption"), QStringLiteral("test text"), QString() }));
}

TEST_F(GuiCoreAnnounceTest, anAuthorisationRequestPopsUpInsteadOfBeingAnnouncedAndYesAcceptsIt)
{
    // Watches the pool, to show that the request does not become a message on its way to the
    // pop-up.
    QSignalSpy created(world.kernel.core->_messagePool().get(), &NKernel::CMessagePool::messageCreated);
    connection.offerRequest(IConnectionRequest::Authorization,
        { { QStringLiteral("from"), QStringLiteral("300") }, { QStringLiteral("reason"), QStringLiteral("Привет") } });
    settleGuiCoreEvents();
    EXPECT_EQ(created.count(), 0);
    EXPECT_TRUE(world.plugins.addedMessages.isEmpty());
    QList<CRequestPopup*> const requests = world.shown<CRequestPopup>();
    ASSERT_EQ(requests.size(), 1);

    requests.first()->getButton(QMessageBox::Yes)->click();
    settleGuiCoreEvents();
    // The whole answer is compared, so the text sent along with the acceptance counts too.
    EXPECT_EQ(newAnswers(), QStringList { QStringLiteral("accept:Авторизация одобрена") });
}

TEST_F(GuiCoreAnnounceTest, switchedOffMailIsLeftUnansweredAndAnUnknownKindIgnoredAtOnce)
{
    world.settings->setSetting(
        NSettings::NNotification::showMailNotification, false, NSettings::NNotification::groupName);
    // Unanswered is not the same as ignored: no answer at all reaches the protocol, while the
    // unknown kind below gets an "ignore".
    connection.offerRequest(IConnectionRequest::NewMail,
        { { QStringLiteral("from"), QStringLiteral("box@mail.ru") }, { QStringLiteral("mailCount"), 3u } });
    EXPECT_TRUE(newAnswers().isEmpty());
    EXPECT_TRUE(world.gui->popups().isEmpty());

    // No events are settled before the check, so the answer must come within the call itself.
    connection.offerRequest(IConnectionRequest::RequestType(6), { { QStringLiteral("from"), QStringLiteral("300") } });
    EXPECT_EQ(newAnswers(), QStringList { QStringLiteral("ignore") });
    EXPECT_TRUE(world.gui->popups().isEmpty());
}

TEST_F(GuiCoreAnnounceTest, aSendersFloodIsAnnouncedAFewTimesAWindowWhileEveryLineReachesTheWindow)
{
    for (int i = 0; i < 20; ++i)
        receive(QStringLiteral("Флуд %1").arg(i));
    // Of the 20 messages three sound, and the other 17 arrive silently in the message window.
    EXPECT_EQ(sounds.count(), 3);
    EXPECT_EQ(world.plugins.addedMessages.size(), 20);

    // Ten seconds on, the sender may be announced again: the fourth sound belongs to message 21.
    timeSeam::advanceMonotonic(std::chrono::seconds(10));
    receive(QStringLiteral("Потом"));
    EXPECT_EQ(sounds.count(), 4);
    EXPECT_EQ(world.plugins.addedMessages.size(), 21);
}

TEST_F(GuiCoreAnnounceTest, aRepeatedRequestTakesThePlaceOfTheSendersPendingOneOfItsKind)
{
    // Each new reason drives out the one before: "два" replaces "раз", then "три" replaces "два".
    // That makes two "ignore" answers and leaves "три" pending.
    for (QString const& reason : { QStringLiteral("раз"), QStringLiteral("два"), QStringLiteral("три") })
        connection.offerRequest(IConnectionRequest::Authorization,
            { { QStringLiteral("from"), QStringLiteral("300") }, { QStringLiteral("reason"), reason } });
    // The same sender but another kind, so it replaces nothing and gets a pop-up of its own.
    connection.offerRequest(IConnectionRequest::IncomingFiles,
        { { QStringLiteral("from"), QStringLiteral("300") }, { QStringLiteral("size"), 10u } });
    settleGuiCoreEvents();

    QList<CRequestPopup*> const requests = world.shown<CRequestPopup>();
    ASSERT_EQ(requests.size(), 2) << "one authorisation and one file offer";
    EXPECT_EQ(requests.first()->requestPtr()->text(), QStringLiteral("три"));
    EXPECT_EQ(newAnswers(), (QStringList { QStringLiteral("ignore"), QStringLiteral("ignore") }));
}

// Each file offer is one the user answers: a second one of the sender
// waits beside the first, up to a bound on what one sender has pending
// however slowly it offers.
TEST_F(GuiCoreAnnounceTest, eachFileOfferOfASenderWaitsForItsOwnAnswerUpToItsBound)
{
    auto const offerFile = [&](unsigned int a_size) {
        // Past the pool's own limit of requests a minute.
        timeSeam::advanceMonotonic(std::chrono::minutes(1));
        connection.offerRequest(IConnectionRequest::IncomingFiles,
            { { QStringLiteral("from"), QStringLiteral("300") }, { QStringLiteral("size"), a_size } });
        settleGuiCoreEvents();
    };
    offerFile(10);
    offerFile(20);
    ASSERT_EQ(world.shown<CRequestPopup>().size(), 2);
    EXPECT_TRUE(newAnswers().isEmpty()) << "the first offer is not answered for the user";

    // Rejects the offer of size 10; the one of size 20 stays pending and counts towards the bound
    // below.
    world.shown<CRequestPopup>().first()->getButton(QMessageBox::No)->click();
    settleGuiCoreEvents();
    ASSERT_EQ(newAnswers().size(), 1);
    EXPECT_TRUE(newAnswers().first().startsWith(QStringLiteral("reject"))) << newAnswers().first().toStdString();
    ASSERT_EQ(world.shown<CRequestPopup>().size(), 1) << "the second offer still waits";

    // Moves the starting point, so the rejection just made is not counted again.
    answersBefore = world.control->requestAnswers().size();
    for (int extra = 0; extra < CRequestDesk::kOffersPerSender + 2; ++extra)
        offerFile(30);
    EXPECT_EQ(world.shown<CRequestPopup>().size(), CRequestDesk::kOffersPerSender);
    // One offer was still pending and kOffersPerSender + 2 were added, which is three more than
    // the bound: these three are rejected without a click.
    ASSERT_EQ(newAnswers().size(), 3);
    for (QString const& answer : newAnswers())
        EXPECT_TRUE(answer.startsWith(QStringLiteral("reject"))) << "the sender is told: " << answer.toStdString();
}

TEST_F(GuiCoreAnnounceTest, openRequestPopupsAreCappedAndTheOthersWaitCountedInOneLine)
{
    // The senders are 1000 to 1019, all different, so no request replaces another and the bound
    // per sender plays no part.
    for (int i = 0; i < 20; ++i)
        connection.offerRequest(
            IConnectionRequest::Authorization, { { QStringLiteral("from"), QString::number(1000 + i) } });
    settleGuiCoreEvents();
    QList<CRequestPopup*> const requests = world.shown<CRequestPopup>();
    ASSERT_EQ(requests.size(), 5);
    QList<CWaitingRequestsPopup*> const counts = world.shown<CWaitingRequestsPopup>();
    ASSERT_EQ(counts.size(), 1);
    // 20 requests less the 5 open ones leave 15 waiting. The check reads just the end of the text,
    // whatever words come before the number.
    EXPECT_TRUE(counts.first()->text().endsWith(QStringLiteral(": 15"))) << counts.first()->text().toStdString();
    EXPECT_TRUE(newAnswers().isEmpty()) << "none is lost";

    requests.first()->getButton(QMessageBox::No)->click();
    settleGuiCoreEvents();
    EXPECT_EQ(world.shown<CRequestPopup>().size(), 5) << "the next waiting one opens";
    // The pointer was taken before the click, so the new number must appear in the same pop-up:
    // one of the 15 has moved into the free place.
    EXPECT_TRUE(counts.first()->text().endsWith(QStringLiteral(": 14")));
}
