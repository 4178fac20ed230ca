/*
 * Feeds numbered messages to a view in small groups and lets the page catch up between them.
 */
#include "long_burst.h"

#include "fake_message.h"
#include "messagewebview.h"
#include "messagewindow_world.h"
#include <weftline/application/wall_clock.h>
#include <zyl/kernel/icontact.h>

#include <QCoreApplication>

namespace {
constexpr int kMessagesPerTurn = 5;
} // namespace

void sendLongBurst(CMessageWebView* a_view, Ptr<IContact> const& a_contact, int a_first, int a_count, int a_length)
{
    QDateTime const now = timeSeam::currentDateTime();
    for (int i = a_first; i < a_first + a_count; ++i) {
        QString const text = QString::number(i).leftJustified(a_length, QLatin1Char('x'));
        a_view->addMessage(fakeIncoming(a_contact, text, now.addSecs(-10)));
        // Groups follow the number, not the count: starting at 3, the first pause comes after 4.
        if ((i + 1) % kMessagesPerTurn == 0) {
            waitForPage(a_view);
            // The messages that left the page go as in the program's loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Covers a last group of fewer than five.
    waitForPage(a_view);
}
