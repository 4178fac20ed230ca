#include "application/fakes/recording_sink.h"
#include "fakes/running_application.h"
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>

#include <gtest/gtest.h>

#include <QtGlobal>

#include <vector>

namespace {
Ptr<IZylApplication> g_application;
}

CZylApplication* runningApplication()
{
    return dynamic_cast<CZylApplication*>(g_application.get());
}

// These tests run inside the program's own application object, so that
// every event passes through its dispatch; it logs everything, as with
// "-logger -loglevel 6", into a sink the tests read.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    dynamic_cast<mlog::module_logger<wchar_t>*>(logger())->add_sink(&logRecords());

    std::vector<char*> arguments(argv, argv + argc);
    static char logSwitch[] = "-logger";
    static char levelSwitch[] = "-loglevel";
    static char level[] = "6";
    for (char* extra : { logSwitch, levelSwitch, level })
        arguments.push_back(extra);
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;

    g_application = gCreateZylApplication(count, arguments.data());
    testing::InitGoogleTest(&count, arguments.data());
    int const result = RUN_ALL_TESTS();
    g_application = nullptr;
    return result;
}
