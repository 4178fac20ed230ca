#include "tests/shell/fakes/running_application.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace {
Ptr<IZylApplication> g_application;
}

CZylApplication* runningApplication()
{
    return dynamic_cast<CZylApplication*>(g_application.get());
}

// These tests run inside the program's own application object, so that
// every event passes through its dispatch.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_application = gCreateZylApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    int const result = RUN_ALL_TESTS();
    g_application = nullptr;
    return result;
}
