#include "recording_sink.h"
#include "test_application.h"
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/sequence/event.h>

#include <gtest/gtest.h>

#include <QtGlobal>

// Logging is set up before anything logs, then the application object is
// built and registers the deferred results' event type, as the program does.
int main(int argc, char** argv)
{
    // Test discovery runs the executable without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* log = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    log->add_sink(&logRecords());
    log->set_level(mlog::LL_TRACE);
    log->enable(true);

    CTestApplication application(argc, argv);
    sequence::CEvent::registerType();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
