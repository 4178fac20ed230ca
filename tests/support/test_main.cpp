#include <QApplication>

#include <gtest/gtest.h>

// Tests run inside an application object so that deferred deletion, events
// and widgets behave as in the program.
int main(int argc, char** argv)
{
    // Listing the tests (ctest's discovery) runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
