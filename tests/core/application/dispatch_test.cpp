/*
 * Sends events through the application's notify and checks what becomes of exceptions thrown by a
 * receiver. Some open a modal dialog that blocks notify until a button is clicked, so the answer
 * has to be armed before the event is sent. Others are only logged, and the recording sink shows
 * that. Events of a registered type must pass their handler before the receiver.
 */
#include "application.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/controls/assertwidget.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Throws what it is told to from its event handler.
class CThrowingReceiver : public QObject
{
public:
    std::function<void()> onEvent;
    int delivered = 0;

    bool event(QEvent* a_event) override
    {
        // Qt's own events go the normal way, so that they neither count as delivered nor throw.
        if (a_event->type() < QEvent::User)
            return QObject::event(a_event);
        ++delivered;
        if (onEvent)
            onEvent();
        return true;
    }
};

// Answers the critical-error dialog as soon as it opens, keeping its text.
struct DialogAnswer
{
    QString text;
    bool opened = false;

    // The timer fires inside the dialog's own event loop, while notify is still blocked. Until the
    // dialog is the active modal widget, each shot arms another. The shots capture this object, so
    // it must live until the dialog has been answered.
    void answerWith(QDialogButtonBox::StandardButton a_button)
    {
        QTimer::singleShot(0, [this, a_button] {
            auto* dialog = qobject_cast<CAssertWidget*>(QApplication::activeModalWidget());
            if (!dialog)
                return answerWith(a_button);
            opened = true;
            // The text is read before the click, which closes the dialog and lets notify return.
            text = dialog->errorText();
            dialog->findChild<QDialogButtonBox*>()->button(a_button)->click();
        });
    }
};

CApplication* application()
{
    // The cast is unchecked and relies on the test main having built an application of this type.
    return static_cast<CApplication*>(QCoreApplication::instance());
}

} // namespace

TEST(EventDispatch, anIntThrownByAHandlerOpensTheCriticalDialogAndOkGoesOn)
{
    CThrowingReceiver receiver;
    receiver.setObjectName(QStringLiteral("thrower"));
    receiver.onEvent = [] { throw 42; };
    DialogAnswer answer;
    answer.answerWith(QDialogButtonBox::Ok);
    QEvent event(QEvent::User);
    EXPECT_FALSE(application()->notify(&receiver, &event));
    EXPECT_TRUE(answer.opened);
    // An int carries no type name or message, so the dialog shows "..." and describes the event
    // instead; 1000 is the value of QEvent::User.
    EXPECT_EQ(answer.text,
        QStringLiteral("Произошло исключение. Тип : \"...\" . Описание: exception in event handler: "
                       "event 1000 to object thrower of class QObject"));
}

TEST(EventDispatch, aFailedAssertionShowsItsTextAsARuntimeError)
{
    CThrowingReceiver receiver;
    // The exception is thrown as a pointer, and the dialog must still name its type and show its
    // text.
    receiver.onEvent = [] { throw new std::runtime_error("assert \"x\" at f@1"); };
    DialogAnswer answer;
    answer.answerWith(QDialogButtonBox::Ok);
    QEvent event(QEvent::User);
    EXPECT_FALSE(application()->notify(&receiver, &event));
    EXPECT_EQ(answer.text, QStringLiteral("Произошло исключение. Тип : runtime error . Описание: assert \"x\" at f@1"));
}

TEST(EventDispatch, aLogicErrorOpensNoDialog)
{
    CThrowingReceiver receiver;
    receiver.onEvent = [] { throw std::logic_error("bad state"); };
    DialogAnswer answer;
    QEvent event(QEvent::User);
    logRecords().take();
    EXPECT_FALSE(application()->notify(&receiver, &event));
    // Gives a dialog that was merely queued the chance to open before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QApplication::activeModalWidget());
    std::vector<std::wstring> const critical = logRecords().take(mlog::LL_CRITICAL);
    EXPECT_NE(std::find(critical.begin(), critical.end(), L"LOGIC EXCEPTION IN EVENT LOOP: bad state"), critical.end());
}

TEST(EventDispatch, aRegisteredUserEventRunsItsHandlerThenReachesTheReceiver)
{
    QStringList order;
    QEvent::Type const type = application()->registerQtEventHandler(
        [&order](QEvent*) {
            order << QStringLiteral("handler");
            return true;
        },
        QEvent::Type(0));
    ASSERT_GE(int(type), 1000);
    CThrowingReceiver receiver;
    receiver.onEvent = [&order] { order << QStringLiteral("receiver"); };
    QEvent event(type);
    // The true comes from the receiver's event(), which notify passes on, and the order list shows
    // that the handler ran first.
    EXPECT_TRUE(application()->notify(&receiver, &event));
    EXPECT_EQ(order, (QStringList { QStringLiteral("handler"), QStringLiteral("receiver") }));
}

TEST(EventDispatchDeathTest, cancelInTheCriticalDialogEndsTheProcess)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The empty pattern matches whatever the child prints, so only its death counts. The statement
    // runs in the child, hence the receiver and the answer are built inside it.
    EXPECT_DEATH(
        {
            CThrowingReceiver receiver;
            receiver.onEvent = [] { throw 1; };
            DialogAnswer answer;
            answer.answerWith(QDialogButtonBox::Cancel);
            QEvent event(QEvent::User);
            application()->notify(&receiver, &event);
        },
        "");
}
