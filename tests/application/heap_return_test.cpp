#include <weftline/application/heap_return.h>
#include <weftline/application/monotonic_clock.h>
#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {

// One turn of the event loop in which it goes idle.
void idleOnce()
{
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void typeKey()
{
    QObject target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&target, &press);
}

TEST(HeapReturn, WaitsForAPauseInTheUsersInputAndAsksMadeMeanwhileAreOne)
{
    // The pause the return waits for becomes far longer than any run.
    timeSeam::CScopedScale const slow(1000);
    heapReturn::whenIdle();
    idleOnce();
    int const before = heapReturn::givenBack();

    typeKey();
    heapReturn::whenIdle();
    heapReturn::whenIdle();
    for (int i = 0; i < 3; ++i)
        idleOnce();
    EXPECT_EQ(before, heapReturn::givenBack()) << "a key was typed a moment ago";

    timeSeam::advanceMonotonic(std::chrono::hours(24));
    idleOnce();
    EXPECT_EQ(before + 1, heapReturn::givenBack()) << "the input is old now";
    idleOnce();
    EXPECT_EQ(before + 1, heapReturn::givenBack()) << "given back once for all the asks";
}

} // namespace
