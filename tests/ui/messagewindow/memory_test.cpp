#include "fakes/long_burst.h"
#include "fakes/messagewindow_world.h"
#include "messagewebview.h"
#include "residentmemory.h"
#include "support/recording_sink.h"
#include <weftline/application/wall_clock.h>

#include <gtest/gtest.h>

namespace {

constexpr int kLength = 60000;

long residentMb()
{
    return residentKb() / 1024;
}

// The test's log keeps every record, each message's whole text among them:
// it is emptied as the burst goes.
void burst(CMessageWebView* a_view, Ptr<IContact> const& a_contact, int a_first, int a_count)
{
    for (int done = 0; done < a_count; done += 50) {
        sendLongBurst(a_view, a_contact, a_first + done, std::min(50, a_count - done), kLength);
        logRecords().take();
    }
}

// A burst of long messages: the page keeps its latest 2 M characters, and
// the blocks that leave it must leave the process too, however long the
// burst; what waits for the engine's next collection is bounded. 1,100
// messages of 60,000 characters held +628 MB, 3,300 +1,618 MB.
TEST(ConversationMemoryTest, ABurstOfLongMessagesHoldsTheProcessWithinABound)
{
    constexpr long kGrowthMb = 48;
    timeSeam::setCurrentDateTime(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    MessageWindowWorld world;
    world.signOn({ QStringLiteral("300") });
    world.window().openMessageWindow(world.zylContact("300"));
    CMessageWebView* const view = world.view("300");
    waitForPage(view);
    Ptr<IContact> const contact = world.contact("300");

    // The page at its bound.
    burst(view, contact, 0, 100);
    long const full = residentMb();
    burst(view, contact, 100, 450);
    EXPECT_LE(residentMb() - full, kGrowthMb) << "after 550 messages";
    burst(view, contact, 550, 550);
    EXPECT_LE(residentMb() - full, kGrowthMb) << "after 1,100 messages";
    // What the page shows stays: some 2 M characters of the latest.
    EXPECT_GE(pageValue(view, QStringLiteral("document.getElementById('Chat').textContent.length")).toInt(), 1800000);
}

} // namespace
