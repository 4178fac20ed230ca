#include "fakes/counted.h"

#include <gtest/gtest.h>

#include <thread>

// One thread keeps resolving an object through a weak map while another
// drops the last ordinary reference: every object must die exactly once.
TEST(ReviveStress, concurrentReviveAndReleaseEndsEachObjectOnce)
{
    constexpr int kRounds = 2000;
    std::atomic<int> deaths { 0 };
    weak_map<int, ITestObject> map;

    for (int round = 0; round < kRounds; ++round) {
        Ptr<ITestObject> object = _new_ptr<ITestObject>(new CCounted(round, &deaths));
        map.insert(round, object);
        std::atomic<bool> started { false };
        std::thread reviver([&map, &started, round] {
            started = true;
            for (int attempt = 0; attempt < 50; ++attempt) {
                Ptr<ITestObject> revived = map[round];
                if (!revived)
                    break;
                EXPECT_EQ(revived->id(), round);
            }
        });
        while (!started)
            std::this_thread::yield();
        object = nullptr;
        reviver.join();
        EXPECT_FALSE(map[round]);
    }
    EXPECT_EQ(deaths, kRounds);
    EXPECT_TRUE(map.empty());
}
