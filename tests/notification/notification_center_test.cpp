/*
 * Checks how the shared notification centre turns exceptions into notifications for its registered
 * handlers. Tests hand an exception to report(), which passes it to the centre with a phase, and
 * then read what the recording GUI core was shown. Reading empties the record, so a count covers
 * only the deliveries since the previous read. Registrations live in the shared centre, so a test
 * that adds one takes it away again before it ends.
 */
#include "fakes/gui_fixture.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/notification/notification_center.h>
#include <weftline/notification/notification_center_error.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/check_exception.h>
#include <weftline/sequence/notify.h>
#include <weftline/sequence/report.h>

#include <stdexcept>

namespace {

// The two texts differ, so a pop-up shows which of them was used: the cases below expect the
// QString one.
class CShownLogicError : public BaseLogicError
{
public:
    CShownLogicError()
        : BaseLogicError("test error", QStringLiteral("Текст ошибки"))
    {
    }
};

using NotificationCenter = GuiFixture;

// Callers pass an object fresh from new and don't touch it afterwards. The default phase is the
// one the fixture registers its core for.
void report(std::exception const* a_error, ENotificationPhase a_phase = EventLoopPhase)
{
    sharedNotificationCenter()->notification(sequence::exception(a_error), a_phase);
}

TEST_F(NotificationCenter, EachKindArrivesWithItsCaptionAndMessage)
{
    struct Case
    {
        char const* name;
        std::exception const* error;
        QString caption;
        QString message;
    };
    // Built ahead of the table because a property is set on it first. The property shows up in the
    // expected message after "map:" as name, type and value, here "uin:QString: 42".
    auto* logic = new CShownLogicError;
    logic->setProperty(QStringLiteral("uin"), QStringLiteral("42"));
    // A check exception has the caption "error", while both logic errors have an empty one. In the
    // last case the notify's own header and text are shown, not the text of CShownLogicError, and
    // "@error@" reaches the handler as it stands.
    std::vector<Case> const cases = {
        { "check exception", new CCheckException(QStringLiteral("имя занято")), QStringLiteral("error"),
            QStringLiteral("имя занято") },
        { "logic error", logic, QString(), QStringLiteral("Текст ошибки\nmap:\nuin:QString: 42") },
        { "std::logic_error", new std::logic_error("plain logic"), QString(), QStringLiteral("plain logic") },
        { "notification first", new notify<CShownLogicError>(QStringLiteral("m"), QStringLiteral("@error@"), QString()),
            QStringLiteral("@error@"), QStringLiteral("m") },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        report(item.error);
        auto const shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().title, item.caption);
        EXPECT_EQ(shown.front().text, item.message);
    }
}

TEST_F(NotificationCenter, RuntimeErrorIsOnlyLogged)
{
    // Empties the log first, so the take below returns only what this report wrote.
    logRecords().take();
    report(new std::runtime_error("boom"));
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(logRecords().take(mlog::LL_ERROR), std::vector<std::wstring> { L"skip exception: boom" });
    // A default-constructed exception has to be accepted too, without a pop-up.
    sharedNotificationCenter()->notification(sequence::exception(), EventLoopPhase);
    EXPECT_TRUE(popups().empty());
}

TEST_F(NotificationCenter, HandlersReceiveOnlyTheirPhaseOncePerRegistration)
{
    // The fixture has registered this same pair already, so it now stands twice and one report is
    // delivered twice. Each unregister takes away a single registration, which is why the next
    // report still gives one pop-up.
    sharedNotificationCenter()->registerHandler(m_guiCore, EventLoopPhase);
    report(new CCheckException(QStringLiteral("twice")));
    EXPECT_EQ(popups().size(), 2u);
    sharedNotificationCenter()->unregisterHandler(m_guiCore, EventLoopPhase);
    report(new CCheckException(QStringLiteral("once")));
    EXPECT_EQ(popups().size(), 1u);

    // At this point the core is registered for EventLoopPhase alone, so the notification passes it
    // by.
    report(new CCheckException(QStringLiteral("new")), NewExceptionPhase);
    EXPECT_TRUE(popups().empty());
    sharedNotificationCenter()->registerHandler(m_guiCore, NewExceptionPhase);
    // newExceptionCreated reaches the centre without report(). One pop-up, not two, shows that the
    // EventLoopPhase registration wasn't served as well.
    sequence::newExceptionCreated(sequence::exception(new CCheckException(QStringLiteral("created"))));
    auto const shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().phase, NewExceptionPhase);
    sharedNotificationCenter()->unregisterHandler(m_guiCore, NewExceptionPhase);
}

TEST_F(NotificationCenter, UnregisteringAnAbsentPairRaisesItsError)
{
    try {
        sharedNotificationCenter()->unregisterHandler(m_guiCore, NewExceptionPhase);
        FAIL() << "no error raised";
    } catch (sequence::exception const& a_exception) {
        EXPECT_NE(dynamic_cast<NotificationHandlerNotRegister const*>(a_exception.get()), nullptr);
        EXPECT_STREQ(a_exception.get()->what(), "notification center error");
        // info() gives a different text from what(), and here nothing follows "map:", in contrast
        // to the error with the uin property above.
        EXPECT_EQ(sequence::info(a_exception), QStringLiteral("register notification handler failed\nmap:"));
    }
    // The failed call must leave the handler's registration for the other phase in place.
    report(new CCheckException(QStringLiteral("still registered")));
    EXPECT_EQ(popups().size(), 1u);
}

TEST_F(NotificationCenter, HandlerRegisteredDuringDeliveryCountsFromTheNextOne)
{
    // Registers itself a second time from inside its first delivery. The flag limits this to once;
    // without it each delivery would add another registration.
    class CRegistering : public CFakeGuiCore
    {
    public:
        void handleNotification(INotification const* a_notification, ENotificationPhase a_phase) override
        {
            CFakeGuiCore::handleNotification(a_notification, a_phase);
            if (!registered) {
                registered = true;
                sharedNotificationCenter()->registerHandler(Ptr<INotificationHandler>(this), EventLoopPhase);
            }
        }
        bool registered = false;
    };
    Ptr<CRegistering> const extra = _new_ptr(new CRegistering);
    sharedNotificationCenter()->registerHandler(extra, EventLoopPhase);
    report(new CCheckException(QStringLiteral("one")));
    processPostedEvents();
    // One pop-up, because the registration added during the delivery isn't served by that
    // delivery. At the second report both registrations count, which gives two.
    EXPECT_EQ(extra->takePopups().size(), 1u);
    report(new CCheckException(QStringLiteral("two")));
    processPostedEvents();
    EXPECT_EQ(extra->takePopups().size(), 2u);
    // Twice, as the handler was registered once by the test and once by itself.
    sharedNotificationCenter()->unregisterHandler(extra, EventLoopPhase);
    sharedNotificationCenter()->unregisterHandler(extra, EventLoopPhase);
    // The fixture's own core was shown both reports as well; this discards them.
    popups();
}

// The whole road: a step fails with a check exception, show_notification
// raises it into the dispatch, the centre delivers it to the GUI core.
TEST_F(NotificationCenter, FailureShownWithShowNotificationReachesTheGuiCore)
{
    sequence::new_started()
        .try_([] { throw new CCheckException(QStringLiteral("Группа уже существует")); })
        .add_exception_callback(&sequence::show_notification);
    auto const shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    // The same caption and text as when a check exception is handed to the centre directly.
    EXPECT_EQ(shown.front().title, QStringLiteral("error"));
    EXPECT_EQ(shown.front().text, QStringLiteral("Группа уже существует"));
}

} // namespace
