#include "running_application.h"

#include "support/application_maker.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

Ptr<IZylApplication> g_application;
GuiPluginRecord g_guiPlugins;

// These tests run inside the program's own application object, so that
// every event passes through its dispatch; it logs everything, as with
// "-logger -loglevel 6", into the test main's sink.
std::shared_ptr<void> makeRunningApplication(int& a_argc, char** a_argv)
{
    static std::vector<char*> arguments;
    static char logSwitch[] = "-logger";
    static char levelSwitch[] = "-loglevel";
    static char level[] = "6";
    static int count = 0;
    arguments.assign(a_argv, a_argv + a_argc);
    // ctest lists the tests by their output: nothing may log to the console.
    bool const listing = std::any_of(arguments.begin(), arguments.end(),
        [](char const* a_argument) { return std::strcmp(a_argument, "--gtest_list_tests") == 0; });
    if (!listing) {
        for (char* extra : { logSwitch, levelSwitch, level })
            arguments.push_back(extra);
    }
    arguments.push_back(nullptr);
    count = int(arguments.size()) - 1;
    // The settings the program writes go to a home of the test's own.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());

    g_application = gCreateZylApplication(count, arguments.data(), recordingGuiPlugins(&g_guiPlugins));
    return std::shared_ptr<void>(nullptr, [](void*) { g_application = nullptr; });
}

bool const g_made = setTestApplicationMaker(&makeRunningApplication);

} // namespace

CZylApplication* runningApplication()
{
    return dynamic_cast<CZylApplication*>(g_application.get());
}

GuiPluginRecord& runningGuiPlugins()
{
    return g_guiPlugins;
}
